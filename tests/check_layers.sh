#!/usr/bin/env bash
# Each directory under src/ includes only the directories after it in this
# order, and only src/platform includes operating-system headers.
# Prints every include that breaks the order and fails if there is one.
cd "$(dirname "$0")/.." || exit 2
order=(main input frame output arith platform common)
rank() { for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && echo "$i"; done; }
bad=0
for dir in "${order[@]}"; do
  own=$(rank "$dir")
  while IFS= read -r line; do
    included=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
    other=$(rank "$included")
    if [ -z "$other" ] || [ "$other" -lt "$own" ]; then
      echo "out of order: $line"
      bad=1
    fi
  done < <(grep -HnE '^#include "' "src/$dir"/* 2>/dev/null)
  if [ "$dir" != platform ]; then
    while IFS= read -r line; do
      echo "system header outside src/platform: $line"
      bad=1
    done < <(grep -HnE '^#include <(unistd|termios|fcntl|poll|signal|csignal|time|ctime|errno|cerrno|stdio|cstdio|sys/.*|linux/.*|pthread)\.?h?>' "src/$dir"/* 2>/dev/null)
  fi
done
exit $bad
