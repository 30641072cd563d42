// A Windows plug-in built the way the shipped ones must not be: nothing
// marked for export, so the linker exports every function, and an import
// from a library beyond the host's, the kernel and the C runtime.  The
// symbol check must refuse it.
#include <windows.h>

extern "C" int HelperNobodyCalls() { return 7; }

extern "C" void mexFunction(int, void**, int, const void**) { MessageBeep(MB_OK); }
