// MATLAB loads plug-ins into a process that already holds its own, older C++
// runtime.  GCC 11 and later make every std::allocator::allocate reference
// std::__throw_bad_array_new_length, a runtime function that appeared in
// GLIBCXX_3.4.29; a plug-in that imports it does not load there.  A local,
// hidden definition satisfies the reference inside the plug-in itself.
//
// Only a plug-in that links the shared libstdc++ imports the function: where
// the library is linked statically (MinGW-w64) it is already inside, and
// other C++ libraries (libc++, MSVC's) have no such function.
#include <new>

#if defined(__GLIBCXX__) && defined(__linux__) && defined(_GLIBCXX_RELEASE) && \
    _GLIBCXX_RELEASE >= 11
namespace std {
[[noreturn]] __attribute__((visibility("hidden"))) void __throw_bad_array_new_length() {
  throw std::bad_array_new_length();
}
}  // namespace std
#endif
