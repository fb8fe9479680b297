# The manual page, made from rangsum.1.in: the version, the release month and
# the copyright line come from CMakeLists.txt, the documentation directory
# from the install directories. Used at configure time for the build tree's
# page and at install time for the installed one (see CMakeLists.txt).
set(RANGSUM_MAN_PAGE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../rangsum.1.in)

# Writes the page to OUTPUT, naming DOCDIR as the documentation directory.
# The variables RANGSUM_VERSION (or PROJECT_VERSION), RANGSUM_COPYRIGHT,
# RANGSUM_RELEASE_MONTH, RANGSUM_README_FILE (the README's name there) and
# RANGSUM_HOMEPAGE and RANGSUM_BUG_REPORT (a REPORTING BUGS section, only
# when one of them is set) are taken from the caller.
function(rangsum_configure_man_page output docdir)
  if(NOT DEFINED RANGSUM_VERSION)
    set(RANGSUM_VERSION "${PROJECT_VERSION}")
  endif()
  if(NOT RANGSUM_README_FILE)
    set(RANGSUM_README_FILE README.md)
  endif()
  set(RANGSUM_DOC_DIR "${docdir}")
  set(RANGSUM_MAN_CONTACT "")
  if(RANGSUM_BUG_REPORT OR RANGSUM_HOMEPAGE)
    set(RANGSUM_MAN_CONTACT ".SH REPORTING BUGS\n")
    if(RANGSUM_BUG_REPORT)
      string(APPEND RANGSUM_MAN_CONTACT "Report bugs to: ${RANGSUM_BUG_REPORT}\n")
    endif()
    if(RANGSUM_BUG_REPORT AND RANGSUM_HOMEPAGE)
      string(APPEND RANGSUM_MAN_CONTACT ".br\n")
    endif()
    if(RANGSUM_HOMEPAGE)
      string(APPEND RANGSUM_MAN_CONTACT "Home page: ${RANGSUM_HOMEPAGE}\n")
    endif()
  endif()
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
