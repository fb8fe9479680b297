#!/usr/bin/env bash
# The layer check finds each kind of break: a small tree of rooms, one file
# changed by each case, checked with the compiler given; the case names the
# complaint it must print, or none where the tree keeps the order.
#
# Usage: check_layers_test.sh compiler
set -u
compiler=${1:-c++}
check=$(realpath "$(dirname "$0")/check_layers.sh")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The tree every case starts from: one file in each room it needs, in order.
base_tree() {
  rm -rf "$scratch/src"
  mkdir -p "$scratch"/src/{common,terminal,arith,main,platform/{shared,posix,windows,web}}
  echo '#pragma once' >"$scratch/src/common/types.h"
  printf '#pragma once\n#include <cstdint>\n#include "common/types.h"\n' >"$scratch/src/terminal/page.h"
  printf '#pragma once\n#include "terminal/page.h"\n' >"$scratch/src/platform/shared/core.h"
  printf '#pragma once\n#include <unistd.h>\n#include "platform/shared/core.h"\n' >"$scratch/src/platform/posix/calls.h"
  printf '#pragma once\n#include <windows.h>\n#include "platform/shared/core.h"\n' >"$scratch/src/platform/windows/calls.h"
  printf '#pragma once\n#include <emscripten.h>\n#include "platform/shared/core.h"\n' >"$scratch/src/platform/web/calls.h"
  echo '#pragma once' >"$scratch/src/platform/windows/plain.h"
  printf '#include "arith/extended.h"\n#include <cstring>\n' >"$scratch/src/arith/extended.cpp"
  printf '#pragma once\n#include "common/types.h"\n' >"$scratch/src/arith/extended.h"
  printf '#pragma once\n#include "arith/extended.h"\n#include "platform/posix/calls.h"\n' >"$scratch/src/main/routine.h"
}

# name | file to write | its text | the complaint wanted (empty: none)
cases=(
  "the order kept|src/common/types.h|#pragma once|"
  "a back-up include|src/arith/extended.cpp|#include \"main/routine.h\"|out of order: src/arith/extended.cpp includes src/main/routine.h"
  "a back-up include by a relative path|src/arith/extended.cpp|#include \"../main/routine.h\"|out of order: src/arith/extended.cpp includes src/main/routine.h"
  "an operating-system room including another|src/platform/posix/other.cpp|#include \"platform/windows/plain.h\"|out of order: src/platform/posix/other.cpp includes src/platform/windows/plain.h"
  "one including another that this compiler cannot build|src/platform/posix/other.cpp|#include \"platform/windows/calls.h\"|out of order: src/platform/posix/other.cpp includes src/platform/windows/calls.h"
  "a room that is not compiled including another|src/platform/web/other.cpp|#include \"platform/posix/calls.h\"|out of order: src/platform/web/other.cpp includes src/platform/posix/calls.h"
  "the shared platform room including an operating-system room|src/platform/shared/other.h|#include \"platform/posix/calls.h\"|out of order: src/platform/shared/other.h includes src/platform/posix/calls.h"
  "the terminal including the shared platform room|src/terminal/other.h|#include \"platform/shared/core.h\"|out of order: src/terminal/other.h includes src/platform/shared/core.h"
  "a system header in the shared platform room|src/platform/shared/other.h|#include <unistd.h>|system header outside the operating-system rooms: src/platform/shared/other.h"
  "a standard header that reaches the system|src/terminal/other.h|#include <csignal>|system header outside the operating-system rooms: src/terminal/other.h"
  "a file in no room|src/extra/other.h|#pragma once|in no room of the order: src/extra/other.h"
  "a header that does not compile on its own|src/terminal/other.h|std::uint8_t byte;|does not compile on its own: src/terminal/other.h"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name file text wanted <<<"$entry"
  base_tree
  mkdir -p "$(dirname "$scratch/$file")"
  printf '%s\n' "$text" >"$scratch/$file"
  output=$(RANGSUM_LAYER_ROOT=$scratch RANGSUM_GENERATED_INCLUDE= bash "$check" "$compiler" platform/windows platform/web 2>&1)
  status=$?
  if [ -z "$wanted" ]; then
    if [ "$status" -ne 0 ] || [ -n "$output" ]; then
      echo "FAILED: $name: the check complained (status $status):"
      echo "$output"
      failures=$((failures + 1))
    fi
  elif [ "$status" -ne 1 ] || [[ "$output" != *"$wanted"* ]]; then
    echo "FAILED: $name: wanted status 1 and \"$wanted\", got status $status:"
    echo "$output"
    failures=$((failures + 1))
  fi
done
echo "$((${#cases[@]} - failures)) of ${#cases[@]} cases passed"
[ "$failures" -eq 0 ]
