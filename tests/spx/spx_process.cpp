#include "spx_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>

SpxProcess::SpxProcess(const std::vector<std::string>& args) {
  std::string pattern = (std::filesystem::temp_directory_path() / "spx-err-XXXXXX").string();
  const int errFd = ::mkstemp(pattern.data());
  if (errFd < 0) throw std::runtime_error("mkstemp failed");
  errPath_ = pattern;
  std::vector<std::string> all = {SPX_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(errFd);
}

SpxProcess::~SpxProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::unlink(errPath_.c_str());
}

void SpxProcess::Signal(int signal) const { ::kill(pid_, signal); }

Finished SpxProcess::Wait() {
  int status = 0;
  rusage usage{};
  if (::wait4(pid_, &status, 0, &usage) != pid_) throw std::runtime_error("wait4 failed");
  pid_ = -1;
  Finished finished;
  if (WIFEXITED(status)) finished.exitCode = WEXITSTATUS(status);
  else finished.signal = WTERMSIG(status);
  finished.peakResidentKb = usage.ru_maxrss;
  std::ifstream err(errPath_);
  finished.err.assign(std::istreambuf_iterator<char>(err), {});
  return finished;
}

long SpxProcess::ResidentKb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  return std::vector<std::string>(std::istream_iterator<std::string>(in), {});
}
