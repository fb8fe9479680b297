# The manual page, made from rangsum.1.in: the version, the release month and
# the copyright line come from CMakeLists.txt, the documentation directory
# from the install directories. Used at configure time for the build tree's
# page and at install time for the installed one (see CMakeLists.txt).
set(RANGSUM_MAN_PAGE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../rangsum.1.in)

# Writes the page to OUTPUT, naming DOCDIR as the documentation directory.
# The variables RANGSUM_VERSION (or PROJECT_VERSION), RANGSUM_COPYRIGHT and
# RANGSUM_RELEASE_MONTH are taken from the caller.
function(rangsum_configure_man_page output docdir)
  if(NOT DEFINED RANGSUM_VERSION)
    set(RANGSUM_VERSION "${PROJECT_VERSION}")
  endif()
  set(RANGSUM_DOC_DIR "${docdir}")
  configure_file(${RANGSUM_MAN_PAGE_TEMPLATE} ${output} @ONLY)
endfunction()

# At install time: makes the page for DOCDIR in WORKDIR, compresses it with
# gzip -9n where RANGSUM_GZIP names gzip, and installs it into MANDIR (below
# the install prefix).
function(rangsum_install_man_page workdir docdir mandir)
  rangsum_configure_man_page(${workdir}/rangsum.1 "${docdir}")
  set(page ${workdir}/rangsum.1)
  if(RANGSUM_GZIP)
    execute_process(COMMAND ${RANGSUM_GZIP} -9nkf ${workdir}/rangsum.1 RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip of the manual page failed")
    endif()
    set(page ${workdir}/rangsum.1.gz)
  endif()
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${mandir}" TYPE FILE FILES ${page})
endfunction()
