// The spx binary as a process the test can watch, signal and measure, for
// what RunSpx (a shell command run to its end) cannot show.
#ifndef SPX_TEST_SPX_PROCESS_H
#define SPX_TEST_SPX_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

struct Finished {
  int exitCode = -1;      // -1 when ended by a signal
  int signal = 0;
  long peakResidentKb = 0;  // ru_maxrss: the larger of spx's own peak and this test's size when it forked
  std::string err;
};

class SpxProcess {
 public:
  // Starts `<spx> <args>` with stdin and stdout on /dev/null and stderr into a file.
  explicit SpxProcess(const std::vector<std::string>& args);
  ~SpxProcess();  // kills the process if it still runs
  SpxProcess(const SpxProcess&) = delete;
  SpxProcess& operator=(const SpxProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int signal) const;
  Finished Wait();
  // VmRSS of the running process, in KB.
  long ResidentKb() const;

 private:
  pid_t pid_ = -1;
  std::string errPath_;
};

// Under AddressSanitizer, shadow memory and the quarantine of freed blocks
// make a process's resident memory say nothing about the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Whitespace-separated words, for writing argument lists as one string.
std::vector<std::string> Words(const std::string& text);

#endif
