#include "call_error.h"

#include <cstdarg>
#include <cstdio>

int Refuse(CallError* error, const char* name, const char* mnemonic, const char* format, ...) {
  std::snprintf(error->code, sizeof error->code, "%s:%s", name, mnemonic);
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(error->message, sizeof error->message, format, arguments);
  va_end(arguments);
  return 1;
}
