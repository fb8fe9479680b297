# The process timer that bench/run uses for its side-by-side figures (a plain
# program, not a Google Benchmark).
add_executable(side_by_side ${CMAKE_CURRENT_SOURCE_DIR}/side_by_side.cpp)
