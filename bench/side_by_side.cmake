# The process timer that bench/run uses for its side-by-side figures (a plain
# program, not a Google Benchmark). It is linked statically where the tool
# chain can: Linux counts the peak resident memory of the forked timer image
# into the child's (ru_maxrss), and a static timer's image is small, so the
# memory figure of the measured program is its own.
add_executable(side_by_side ${CMAKE_CURRENT_SOURCE_DIR}/side_by_side.cpp)
target_link_libraries(side_by_side PRIVATE rangsum_build_options)
include(CheckLinkerFlag)
check_linker_flag(CXX -static RANGSUM_HAVE_STATIC)
if(RANGSUM_HAVE_STATIC AND NOT RANGSUM_SANITIZE)
  target_link_options(side_by_side PRIVATE -static)
endif()
