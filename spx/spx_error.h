// The two ways a run of spx goes wrong: a command line that cannot be obeyed
// (exit code 2, nothing processed) and a failure of one input (reported with
// its file name; the other inputs go on).
#ifndef SPX_ERROR_H
#define SPX_ERROR_H

#include <stdexcept>

namespace spx {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace spx

#endif
