# Writes a page from the template: its script (PAGE_SCRIPT) inline, and the
# program either as a script beside the page (PROGRAM_SOURCE, its file name)
# or inline (PROGRAM_SCRIPT, the file of a self-contained build).
#   cmake -DTEMPLATE=... -DPAGE_SCRIPT=... (-DPROGRAM_SOURCE=name | -DPROGRAM_SCRIPT=file) -DOUTPUT=... -P assemble_page.cmake
file(READ "${TEMPLATE}" page)
file(READ "${PAGE_SCRIPT}" script)
if(DEFINED PROGRAM_SCRIPT)
  file(READ "${PROGRAM_SCRIPT}" program)
  if(program MATCHES "</script")
    message(FATAL_ERROR "${PROGRAM_SCRIPT} holds </script and cannot be inlined")
  endif()
  set(program "<script>\n${program}\n</script>")
else()
  set(program "<script src=\"${PROGRAM_SOURCE}\"></script>")
endif()
string(REPLACE "<!-- program -->" "${program}" page "${page}")
string(REPLACE "<!-- page script -->" "<script>\n${script}</script>" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
