# The test program of the frame that the terminal tests run in tmux.
if(WIN32)
  return()  # a terminal program for the POSIX tmux tests
endif()
add_executable(screen_demo ${CMAKE_CURRENT_SOURCE_DIR}/screen_demo_main.cpp)
target_link_libraries(screen_demo PRIVATE rangsum_testing)
if(TARGET terminal_tmux_test)
  add_dependencies(terminal_tmux_test screen_demo)
  rangsum_program_path(screen_demo screen_demo_path)
  target_compile_definitions(terminal_tmux_test PRIVATE SCREEN_DEMO_PATH="${screen_demo_path}")
endif()
