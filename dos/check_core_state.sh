#!/bin/sh
# Fails when a core object defines writable state of its own: bss, common or
# global data. Local 'd' symbols are allowed: gcc places constexpr objects
# with constructors (the text literals) in .data.
nm_tool=$1; shift
bad=$("$nm_tool" --defined-only "$@" 2>/dev/null | awk '$2 ~ /^[bBCDgGsSV]$/ { print $3 }')
if [ -n "$bad" ]; then
  echo "core objects keep state outside the data area:" >&2
  echo "$bad" >&2
  exit 1
fi
