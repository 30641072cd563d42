#include "batch_runner.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <thread>

#include "progress.h"

namespace spx {

int DefaultWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

int RunBatch(const std::string& label, const std::vector<Job>& jobs, int workers,
             const std::function<void(const Job&)>& process) {
  Progress progress(jobs.size(), ::isatty(STDERR_FILENO) != 0);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> anyFailed{false};

  auto work = [&]() {
    for (std::size_t k = next++; k < jobs.size(); k = next++) {
      const Job& job = jobs[k];
      try {
        process(job);
        progress.Succeeded();
        continue;
      } catch (const std::bad_alloc&) {
        progress.Failed(job.input + ": out of memory");
      } catch (const std::exception& e) {
        progress.Failed(job.input + ": " + e.what());
      }
      anyFailed = true;
    }
  };

  const std::size_t threadCount =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(workers, 1)), jobs.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < threadCount; ++t) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();

  progress.Summarise(label);
  return anyFailed ? 1 : 0;
}

}  // namespace spx
