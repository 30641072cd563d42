// MATLAB loads plug-ins into a process that already holds its own, older C++
// runtime.  GCC 11 and later make every std::allocator::allocate reference
// std::__throw_bad_array_new_length, a runtime function that appeared in
// GLIBCXX_3.4.29; a plug-in that imports it does not load there.  A local,
// hidden definition satisfies the reference inside the plug-in itself.
#include <new>

namespace std {
[[noreturn]] __attribute__((visibility("hidden"))) void __throw_bad_array_new_length() {
  throw std::bad_array_new_length();
}
}  // namespace std
