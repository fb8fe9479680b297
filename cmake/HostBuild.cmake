# rangsum_add_host_build(TARGETS <target>...): a native build of this same
# source tree, with the host's compiler and no toolchain file, made inside a
# cross build (Windows, web) by its own build step, so that the cross build's
# tests can use programs that must run on the build machine: the whole-
# program tests, which start the cross-built program through its emulator,
# and the native program that a screen is compared with.
#
# The nested tree is <build>/host, configured as the test preset is (an
# optimised build with the test suite, warnings as errors where the outer
# build has them), and only the named targets are built there. It is
# brought up to date at every build of the outer tree (an unchanged tree
# costs a second). Sets RANGSUM_HOST_BUILD_DIR in the caller's scope; the
# target rangsum_host stands for the build, for a target that needs its
# programs to depend on.
#
# RANGSUM_HOST_CXX_COMPILER (a cache variable) names another host compiler
# than the one CMake finds first.
include_guard(GLOBAL)
include(ExternalProject)

set(RANGSUM_HOST_CXX_COMPILER "" CACHE STRING "The compiler of the nested native build (empty: CMake's default)")

function(rangsum_add_host_build)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "TARGETS")
  if(NOT arg_TARGETS)
    message(FATAL_ERROR "rangsum_add_host_build: name the TARGETS to build")
  endif()
  set(dir ${PROJECT_BINARY_DIR}/host)
  # The toolchain file is emptied too, so that one named by the environment
  # (CMAKE_TOOLCHAIN_FILE) is not taken.
  set(args -DCMAKE_BUILD_TYPE=Release -DRANGSUM_TESTS=ON -DCMAKE_TOOLCHAIN_FILE=
           -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR})
  if(RANGSUM_HOST_CXX_COMPILER)
    list(APPEND args -DCMAKE_CXX_COMPILER=${RANGSUM_HOST_CXX_COMPILER})
  endif()
  # Under make the nested make shares the outer one's job slots.
  if(CMAKE_GENERATOR MATCHES "Make")
    set(build "$(MAKE)" ${arg_TARGETS})
  else()
    set(build ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${arg_TARGETS})
  endif()
  ExternalProject_Add(rangsum_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    PREFIX ${PROJECT_BINARY_DIR}/host-steps
    CMAKE_ARGS ${args}
    BUILD_COMMAND ${build}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND "")
  set(RANGSUM_HOST_BUILD_DIR ${dir} PARENT_SCOPE)
endfunction()
