#!/usr/bin/env bash
# The rooms under src/ include one another in one order: each includes only
# the rooms after it. The operating-system rooms (platform/posix,
# platform/windows, platform/web) stand on one floor and never include each
# other; only they include operating-system headers (the web room's are
# emscripten's). platform/shared, below them, is plain C++ that each of them
# builds on. Elsewhere a file may include the C++ standard library, less the
# headers that reach the system (signals, stdio, clocks, errno, threads,
# files).
#
# The check asks the compiler what each file really includes: every header
# and source is compiled on its own with -H, and the headers it reads directly
# (depth 1) are checked. A conditional, an indented or a macro-built include
# counts as the compiler sees it. The files are compiled in parallel, a few
# to each worker (RANGSUM_LAYER_JOBS workers, by default one for each core).
#
# Usage: check_layers.sh [compiler [room to skip ...]]
# RANGSUM_GENERATED_INCLUDE names the build's directory of generated headers
# (common/version.h); a header there counts as the room its path names.
# A room that the compiler cannot build (another operating system's) is not
# compiled: its quoted includes are read from the text and checked against
# the order. RANGSUM_LAYER_ROOT names the tree to check (by default the one
# this script is in). Prints every include that breaks the order and fails if
# there is one, or if a file does not compile on its own.
set -u
self=$(realpath "$0") || exit 2
root=$(realpath "${RANGSUM_LAYER_ROOT:-$(dirname "$self")/..}") || exit 2
cd "$root" || exit 2

floors=(main input frame output arith "platform/posix platform/windows platform/web" platform/shared terminal interface common)
os_rooms=" platform/posix platform/windows platform/web "
denied_standard_headers=" csignal cstdio ctime cerrno chrono thread mutex condition_variable future fstream iostream filesystem "

# The floor of a room, counted from the top; empty for a path in no room.
floor_of() {
  local i room
  for i in "${!floors[@]}"; do
    for room in ${floors[$i]}; do
      [ "$1" = "$room" ] && { echo "$i"; return; }
    done
  done
}

# The room of an absolute path under src/: platform/<name> for the platform
# rooms, else the first directory; empty for a file directly in src/.
room_of() {
  local relative=${1#"$root"/src/} rest
  case "$relative" in
    platform/*/*)
      rest=${relative#platform/}
      echo "platform/${rest%%/*}"
      ;;
    */*) echo "${relative%%/*}" ;;
    *) echo "" ;;
  esac
}

# Whether a header the file includes breaks the order; prints the complaint.
# header is an absolute path with no . or .. in it.
check_include() {
  local file=$1 room=$2 own=$3 header=$4 included other name
  [[ -n "$generated" && "$header" == "$generated"/* ]] && header=$root/src/${header#"$generated"/}
  if [[ "$header" == "$root"/src/* ]]; then
    included=$(room_of "$header")
    other=$(floor_of "$included")
    if [ "$included" != "$room" ] && { [ -z "$other" ] || [ "$other" -le "$own" ]; }; then
      echo "out of order: $file includes ${header#"$root"/}"
      return 1
    fi
  elif [[ "$os_rooms" != *" $room "* ]]; then
    name=${header##*/}
    if [[ "$header" != */c++/* || "$name" == *.* || "$denied_standard_headers" == *" $name "* ]]; then
      echo "system header outside the operating-system rooms: $file includes $header"
      return 1
    fi
  fi
  return 0
}

# The quoted includes of a file as written, found beside it, under src/ or
# among the generated headers as the compiler would look for them: for a
# file that this compiler cannot build.
written_includes() {
  local file=$1 written
  while IFS= read -r written; do
    if [ -e "$(dirname "$file")/$written" ]; then
      echo "$(dirname "$file")/$written"
    elif [ -n "$generated" ] && [ -e "$generated/$written" ]; then
      echo "$generated/$written"
    else
      echo "src/$written"
    fi
  done < <(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
}

# Checks one file; prints what is wrong and returns 1 if anything is.
check_file() {
  local file=$1 room own output header bad=0 headers=()
  room=$(room_of "$root/$file")
  own=$(floor_of "$room")
  if [ -z "$own" ]; then
    echo "in no room of the order: $file"
    return 1
  fi
  if [[ "$skipped" == *" $room "* ]]; then
    mapfile -t headers < <(written_includes "$file")
  elif ! output=$("$compiler" -std=c++20 -fsyntax-only -H -x c++ -I "$root/src" ${generated:+-I "$generated"} "$file" 2>&1); then
    echo "does not compile on its own: $file"
    grep -v '^\.' <<<"$output" | head -n 5
    # What it includes as written may say why (another system's room).
    bad=1
    mapfile -t headers < <(written_includes "$file")
  else
    mapfile -t headers < <(sed -n -E 's/^\. (.*)$/\1/p' <<<"$output")
  fi
  ((${#headers[@]})) || return $bad
  while IFS= read -r header; do
    check_include "$file" "$room" "$own" "$header" || bad=1
  done < <(realpath -m -- "${headers[@]}")
  return $bad
}

# A worker: checks the files it is given and prints what it found at once,
# so that the workers' reports do not interleave.
if [ "${1:-}" = --worker ]; then
  compiler=$2 generated=$3 skipped=$4
  shift 4
  bad=0 report=""
  for file in "$@"; do
    report+=$(check_file "$file") || bad=1
    [ -n "$report" ] && [[ "$report" != *$'\n' ]] && report+=$'\n'
  done
  printf '%s' "$report"
  exit $bad
fi

compiler=${1:-c++}
generated=${RANGSUM_GENERATED_INCLUDE:-}
[ -n "$generated" ] && generated=$(realpath -m "$generated")
shift || true
skipped=" $* "
jobs=${RANGSUM_LAYER_JOBS:-$(nproc)}

# Every file is checked, the skipped rooms' from their text; xargs fails
# (123) if a worker found anything.
find src -name '*.h' -o -name '*.cpp' | sort |
  xargs -d '\n' -n 4 -P "$jobs" bash "$self" --worker "$compiler" "$generated" "$skipped"
case $? in
  0) exit 0 ;;
  123) exit 1 ;;
  *) echo "the layer check's workers could not run"; exit 2 ;;
esac
