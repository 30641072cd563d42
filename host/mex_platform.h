/* Compiler and platform spellings, gathered here so that no other file tests
 * a compiler: how a plug-in exports its entry points, how a function that
 * never returns is marked, and printf-format checking where the compiler
 * offers it.
 */
#ifndef MEX_PLATFORM_H
#define MEX_PLATFORM_H

/* Windows hosts find a plug-in's entry points in its export table; ELF hosts
 * in its dynamic symbols, which the build otherwise hides. */
#if defined(_WIN32)
#define MEX_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define MEX_EXPORT __attribute__((visibility("default")))
#else
#define MEX_EXPORT
#endif

/* Placed before the declaration, where every compiler accepts its spelling. */
#if defined(_MSC_VER)
#define MEX_NORETURN __declspec(noreturn)
#elif defined(__GNUC__)
#define MEX_NORETURN __attribute__((noreturn))
#else
#define MEX_NORETURN
#endif

/* The host formats with the C99 conversions (%lld, %zu); MinGW's own printf
 * checking would judge them by the older Windows runtime's rules. */
#if defined(__MINGW32__)
#define MEX_PRINTF_LIKE(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__)
#define MEX_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define MEX_PRINTF_LIKE(fmt, args)
#endif

#endif
