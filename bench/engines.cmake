# The long differential run of the two arithmetic engines (a plain program,
# not a Google Benchmark).
add_executable(engine_differential ${CMAKE_CURRENT_SOURCE_DIR}/engine_differential.cpp)
target_link_libraries(engine_differential PRIVATE rangsum_testing)
