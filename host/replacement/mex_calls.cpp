// libmex: printing and raising errors from inside a call.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "call_context.h"

namespace {

std::string Format(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(&text[0], text.size() + 1, format, args);
  return text;
}

}  // namespace

extern "C" {

int mexPrintf(const char* format, ...) {
  mexhost::detail::HostScope scope;
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  if (mexhost::detail::CallContext* call = mexhost::detail::CurrentCall())
    call->printed += text;
  else
    std::fputs(text.c_str(), stdout);
  return static_cast<int>(text.size());
}

void mexErrMsgTxt(const char* message) {
  mexhost::detail::HostScope scope;
  mexhost::detail::EndCall("", message != nullptr ? message : "");
}

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  mexhost::detail::HostScope scope;
  va_list args;
  va_start(args, format);
  std::string message = Format(format, args);
  va_end(args);
  mexhost::detail::EndCall(identifier != nullptr ? identifier : "", message);
}

}  // extern "C"
