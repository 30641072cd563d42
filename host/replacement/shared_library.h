// Opening a plug-in file and finding its symbols: the only place where the
// replacement host differs between systems (dlopen on Linux, LoadLibrary on
// Windows).
#ifndef MEXHOST_SHARED_LIBRARY_H
#define MEXHOST_SHARED_LIBRARY_H

#include <string>

namespace mexhost::detail {

// The loaded file, or null with the system's reason in `reason`.
void* OpenLibrary(const std::string& path, std::string& reason);
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

}  // namespace mexhost::detail

#endif
