#!/usr/bin/env bash
# The package of a build configured with a home page and a bug-report
# address: a scratch build tree of the program alone, checked by
# package_test.sh, which then looks for both in the Homepage field,
# Upstream-Contact, the manual page and --help.
# Usage: package_contact_test.sh CMAKE CPACK GENERATOR SOURCE_DIR VERSION
set -euo pipefail
cmake=$1 cpack=$2 generator=$3 source=$4 version=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$cmake" -S "$source" -B "$scratch" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
  -DRANGSUM_HOMEPAGE=https://rangsum.invalid/ -DRANGSUM_BUG_REPORT=bugs@rangsum.invalid >"$scratch.log" 2>&1 &&
  "$cmake" --build "$scratch" >>"$scratch.log" 2>&1 || {
  cat "$scratch.log" >&2
  rm -f "$scratch.log"
  exit 1
}
rm -f "$scratch.log"
bash "$(dirname "$0")/package_test.sh" "$cpack" "$source" "$scratch" "$version"
