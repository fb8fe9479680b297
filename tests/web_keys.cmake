# The web page's key map is pure C++: its table is tested natively, with the
# one source of the web room it needs (the rest of that room is emscripten's).
if(TARGET web_keys_test)
  target_sources(web_keys_test PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/web/web_keys.cpp)
endif()
