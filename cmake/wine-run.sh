#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGUMENT...]: runs a Windows program under wine,
# headless and quiet, in the wine prefix PREFIX (the build directory's own,
# so that no prefix of the user's is touched). The program's exit status is
# the shell's: ExitProcess(n) gives n & 0xFF.
#
# The prefix is made on first use (about 9 s). A wineserver is kept running
# for the prefix (`wineserver -p`), so that each further start costs about
# 0.08 s; `wine-run.sh PREFIX --stop` ends it (the test suite does at its
# end, .ci/run at the end of the job). Should neither come (a run cut short,
# the build tree removed), it ends by itself ten minutes after its last
# program. The server and wine's own background
# programs are started with their output going nowhere: started by the first
# program instead, they would keep its output pipes open after it ended, and
# whoever reads them (ctest, a test) would wait for ever.
#
# The programs built here are 64-bit and run under wine's 64-bit loader.
# Debian's `wine` starts the 32-bit one where wine32 is installed too, which
# cannot load a 64-bit program and hands it on to start.exe: two processes
# for one program, the caller waiting for start.exe instead of the program.
# A Ctrl-C then ends start.exe at once, and the shell goes on while the
# program is still giving the console back; and a start of the program that
# fails under load (about 1 in 1,000 with ten at a time) reads as
# "ShellExecuteEx failed: Internal error." on standard output. The 64-bit
# loader runs the program in the process started here; WINELOADER names it
# for the programs that one starts.
#
# The loader runs with the address space's randomisation off (setarch -R,
# inherited by the programs it starts). Debian's wine comes without its
# preloader, which reserves the low addresses wine maps at fixed places
# before anything else is placed there; without it the kernel puts the
# loader's heap at a random place in the 1 GB above the loader (0x7d000000),
# and about 1 start in 4,000 the heap lies on the shared user data at
# 0x7ffe0000: wine ends with status 1 before the program has run, saying
# only "failed to map the shared user data: c0000018", which WINEDEBUG=-all
# hides. Unrandomised, the heap starts right after the loader, 46 MB below.
# Where the system refuses the setting, the loader runs as it is.
set -eu
WINEPREFIX=$1
shift
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
if [ "${1:-}" = --stop ]; then
  wineserver -k 2>/dev/null || true
  exit 0
fi
persist=600
mkdir -p "$WINEPREFIX"
(
  flock 9
  # The kept server is started first, so that the prefix is made on it too:
  # a server that a program starts for itself (wineboot's) ends as soon as
  # its last program has, and a program that starts just then loses its
  # connection ("recvmsg: Connection reset by peer", exit status 1) or, under
  # start.exe, reads "ShellExecuteEx failed: Internal error."; the suite ran
  # on such a server whenever its prefix was new. Exit status 0: a server
  # was started (none ran for the prefix).
  started=false
  if wineserver -p"$persist" </dev/null >/dev/null 2>&1 9>&-; then
    started=true
  fi
  # Its background programs are started now, apart from any program's output.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
  elif $started; then
    wine wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
loader=wine
for candidate in wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
  if command -v "$candidate" >/dev/null 2>&1; then
    loader=$(command -v "$candidate")
    WINELOADER=$loader
    export WINELOADER
    break
  fi
done
if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R "$loader" "$@"
fi
exec "$loader" "$@"
