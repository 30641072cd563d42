#ifndef SPX_BATCH_RUNNER_H
#define SPX_BATCH_RUNNER_H

#include <functional>
#include <string>
#include <vector>

#include "batch_plan.h"

namespace spx {

// Runs `process` on every job over `workers` threads, each job (and so each
// plug-in call) on one worker thread.  A job that throws is reported with
// its input's name and the others go on.  Returns the exit code: 0, or 1
// when any job failed.
int RunBatch(const std::string& label, const std::vector<Job>& jobs, int workers,
             const std::function<void(const Job&)>& process);

// The default of -j: the number of cores.
int DefaultWorkerCount();

}  // namespace spx

#endif
