# The program's floating-point tests depend on arithmetic done as written:
# the exact-sum test of the main routine computes the rounding error of each
# sum, and the engines recognise an overflowing total by its infinity. Flags
# that let the compiler regroup sums or assume that no value is infinite fold
# these tests away, and the program then counts wrong or never stops. Not
# every such flag announces itself to the preprocessor (clang defines no
# macro for -fassociative-math or -fno-honor-infinities), so this check
# builds a small program with the compiler and the flags of this build, runs
# it, and stops the configuration when a test did not survive.
#
# A build for another machine runs the check under its emulator
# (CMAKE_CROSSCOMPILING_EMULATOR); without one, only the compile step is
# checked (the target header's guard).

function(rangsum_check_ieee_arithmetic)
  set(flags "${CMAKE_CXX_FLAGS}")
  if(CMAKE_BUILD_TYPE)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    string(APPEND flags " ${CMAKE_CXX_FLAGS_${config}}")
  endif()
  string(STRIP "${flags}" flags)
  # Run once per compiler and set of flags.
  set(key "${CMAKE_CXX_COMPILER}|${flags}|${CMAKE_CROSSCOMPILING_EMULATOR}")
  if(RANGSUM_IEEE_CHECKED STREQUAL key)
    return()
  endif()

  set(source ${PROJECT_SOURCE_DIR}/cmake/ieee_arithmetic_check.cpp)
  set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
  set(explain "Remove the flags that allow it (-ffast-math, -Ofast, -funsafe-math-optimizations, -fassociative-math, -ffinite-math-only, -fno-honor-infinities, -fno-honor-nans) from CMAKE_CXX_FLAGS or CMAKE_CXX_FLAGS_<CONFIG>.")
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    try_compile(compiled ${PROJECT_BINARY_DIR}/ieee_arithmetic_check ${source}
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/src"
      CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
      OUTPUT_VARIABLE output)
    set(ran 0)
  else()
    try_run(ran compiled ${PROJECT_BINARY_DIR}/ieee_arithmetic_check ${source}
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/src"
      CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
      COMPILE_OUTPUT_VARIABLE output)
    # try_run caches its run result; the key above decides when to run again.
    set(result "${ran}")
    unset(ran CACHE)
    set(ran "${result}")
  endif()
  if(NOT compiled)
    string(REGEX MATCH "#error \"[^\"]*\"" guard "${output}")
    if(guard)
      message(FATAL_ERROR "rangsum cannot be built with the C++ flags '${flags}': ${guard}\n${explain}")
    endif()
    message(FATAL_ERROR "The floating-point check (cmake/ieee_arithmetic_check.cpp) did not compile with the C++ flags '${flags}':\n${output}")
  endif()
  if(NOT ran STREQUAL "0")
    set(what_1 "sums are regrouped: the exact-sum test takes 1e16 + 1 as exact")
    set(what_2 "NaNs or infinities are assumed away: an overflowing sum passes the exact-sum test")
    set(what_3 "infinities are assumed away: an overflowing total is not recognised")
    if(DEFINED what_${ran})
      set(what "${what_${ran}}")
    else()
      set(what "the check program failed (${ran})")
    endif()
    message(FATAL_ERROR "rangsum cannot be built with the C++ flags '${flags}' of ${CMAKE_CXX_COMPILER}: ${what}.\n${explain}")
  endif()
  set(RANGSUM_IEEE_CHECKED "${key}" CACHE INTERNAL "The compiler and flags the floating-point check passed with")
  message(STATUS "Floating-point tests survive the C++ flags '${flags}'")
endfunction()
