// What the program assumes about the machine and the compiler, in one place.
// Each assumption says what relies on it. Where there is another way, the
// choice is made here (RANGSUM_HAVE_...); where there is none, the build
// stops with #error rather than giving wrong results.
#pragma once

#include <cfloat>
#include <climits>

// IEEE arithmetic, done as written. -ffast-math and its parts let the
// compiler assume that no value is a NaN or an infinity, which folds away the
// tests that recognise an overflowing total (a count past the Double range
// then never ends) and the texts of NaNs and infinities; and let it regroup
// sums, which folds the error term of the exact-sum test to 0, so that sums
// that need rounding are taken as exact.
//
// These macros stop a build early where the compiler defines them. Clang
// defines none for -fassociative-math (nor for -fno-honor-infinities), so
// the build's configure step also compiles and runs a check of the exact-sum
// and overflow tests with the build's flags (cmake/IeeeArithmeticCheck.cmake)
// and refuses flags that fold them away, under either compiler.
#if defined(__FAST_MATH__)
#error "rangsum needs IEEE arithmetic done as written: build it without -ffast-math"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "rangsum tests for NaNs and infinities: build it without -ffinite-math-only"
#endif
#if defined(__ASSOCIATIVE_MATH__)
#error "rangsum needs sums formed in the order written: build it without -fassociative-math"
#endif

// Contraction of a multiplication and an addition into one fused operation
// (the default on aarch64) changes nothing: the program's Double code only
// adds and compares; its products are formed by the engines, in integers or
// in the extended unit.

// Single and Double are the IEEE binary32 and binary64 formats: the number
// texts, the parser and the software engine take them apart bit by bit.
#if FLT_RADIX != 2 || FLT_MANT_DIG != 24 || FLT_MAX_EXP != 128 || DBL_MANT_DIG != 53 || DBL_MAX_EXP != 1024 || \
    CHAR_BIT != 8
#error "rangsum needs 8-bit bytes and IEEE binary32 float and binary64 double"
#endif

// GCC or Clang: the digit writers use __builtin_clzll, __builtin_ctzll and
// __builtin_bswap64, the counting path __builtin_nan, the extended unit's
// register image a vector type and its control word inline assembly.
#if !defined(__GNUC__)
#error "rangsum needs GCC or Clang (GNU builtins, vector types and inline assembly)"
#endif

// Bytes low first: the digit writers fill eight characters as one 64-bit
// word, and the parser's result is put together as two words.
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "rangsum needs a little-endian target"
#endif

// The processor's extended unit (x87) on x86-64 and 32-bit x86, where long
// double is its 80-bit format: the 10 bytes of the value padded to 16 bytes
// (x86-64) or 12 (32-bit x86). Elsewhere (aarch64, for one), or where long
// double is made narrower (-mlong-double-64), or when RANGSUM_NO_X87_UNIT is
// defined, only the software engine is built; its results are the same.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && \
    (__SIZEOF_LONG_DOUBLE__ == 12 || __SIZEOF_LONG_DOUBLE__ == 16) && !defined(RANGSUM_NO_X87_UNIT)
#define RANGSUM_HAVE_X87_UNIT 1
#else
#define RANGSUM_HAVE_X87_UNIT 0
#endif

// A 128-bit unsigned integer for 64 x 64-bit products (the software engine's
// multiplication, the digits of a scaled value). Without it (32-bit targets)
// the product is formed from 32-bit halves, with the same result.
#if defined(__SIZEOF_INT128__)
#define RANGSUM_HAVE_INT128 1
#else
#define RANGSUM_HAVE_INT128 0
#endif

// Double arithmetic done in Double precision (FLT_EVAL_METHOD 0: SSE on
// x86-64, aarch64). The exact-sum test of the main routine's additions
// relies on it; where expressions are evaluated wider (2 on 32-bit x86,
// whose Doubles live in the extended unit's registers) or the method is not
// known, every sum goes to the engine instead.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
#define RANGSUM_HAVE_DOUBLE_EVALUATION 1
#else
#define RANGSUM_HAVE_DOUBLE_EVALUATION 0
#endif
