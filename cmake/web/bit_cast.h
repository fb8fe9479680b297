// std::bit_cast for the libc++ of emscripten 3.1.6, which lacks it: the
// same function over the compiler's builtin. Included before every source of
// the web build (cmake/emscripten.cmake); a library that has it is used as
// it is.
#pragma once

#ifdef __cplusplus
#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
