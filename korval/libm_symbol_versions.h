// The plug-in files must load on glibc 2.17.  glibc 2.29 gave log and exp new
// symbol versions that differ from the first ones (GLIBC_2.2.5) only in their
// error handling: both wrap the same computation, so korval's gains and
// weights come out the same bits (only the NaN of a negative logarithm may
// differ in sign, which no comparison sees).  References bound to the first versions resolve
// on every glibc, old and new.  Every build of the cores (CMake, Octave's
// package, build_mex) compiles this, so they all call the same functions;
// only glibc on x86-64 has these versions to bind to.
#ifndef KORVAL_LIBM_SYMBOL_VERSIONS_H
#define KORVAL_LIBM_SYMBOL_VERSIONS_H

#include <cmath>

#if defined(__GLIBC__) && defined(__x86_64__) && !defined(__ILP32__)
__asm__(".symver log,log@GLIBC_2.2.5");
__asm__(".symver exp,exp@GLIBC_2.2.5");
#endif

#endif
