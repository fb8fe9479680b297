# The web build's two bundles, from the program built for WebAssembly:
#   build-web/index.html, rangsum.js, rangsum.wasm: the page with the
#     program beside it (served by a web server: a browser fetches no
#     file:// address);
#   build-web/rangsum.html: one self-contained file, the page with the
#     program and its WebAssembly inside it, which opens from disk.
# The page (src/platform/web/page/index.html) gets its script
# (page.js) inline in both; nothing is fetched from anywhere else.
#
# Asyncify lets the program wait (for a key, a pause, a yield to the page)
# inside its own calls while the page goes on; the default JavaScript
# setjmp/longjmp works with it (the wasm one makes wasm-opt abort here).
set(RANGSUM_WEB_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=32768
  -sMODULARIZE=1 -sEXPORT_NAME=createRangsum
  -sENVIRONMENT=web -sFILESYSTEM=0)
target_link_options(rangsum PRIVATE ${RANGSUM_WEB_LINK_OPTIONS})
add_executable(rangsum_single src/main/main.cpp)
target_link_libraries(rangsum_single PRIVATE rangsum_core)
target_link_options(rangsum_single PRIVATE ${RANGSUM_WEB_LINK_OPTIONS} -sSINGLE_FILE=1)

set(rangsum_page_dir ${PROJECT_SOURCE_DIR}/src/platform/web/page)
set(rangsum_assemble ${PROJECT_SOURCE_DIR}/cmake/web/assemble_page.cmake)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${rangsum_page_dir}/index.html -DPAGE_SCRIPT=${rangsum_page_dir}/page.js
          -DPROGRAM_SOURCE=rangsum.js -DOUTPUT=${PROJECT_BINARY_DIR}/index.html -P ${rangsum_assemble}
  DEPENDS ${rangsum_page_dir}/index.html ${rangsum_page_dir}/page.js ${rangsum_assemble}
  COMMENT "Assembling the page index.html"
  VERBATIM)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/rangsum.html
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${rangsum_page_dir}/index.html -DPAGE_SCRIPT=${rangsum_page_dir}/page.js
          -DPROGRAM_SCRIPT=$<TARGET_FILE:rangsum_single> -DOUTPUT=${PROJECT_BINARY_DIR}/rangsum.html
          -P ${rangsum_assemble}
  DEPENDS ${rangsum_page_dir}/index.html ${rangsum_page_dir}/page.js ${rangsum_assemble} rangsum_single
  COMMENT "Assembling the self-contained page rangsum.html"
  VERBATIM)
add_custom_target(rangsum_page ALL DEPENDS ${PROJECT_BINARY_DIR}/index.html ${PROJECT_BINARY_DIR}/rangsum.html rangsum)
