#!/bin/sh
# Fails when a core object holds writable memory of its own: any allocated,
# writable section that is not empty (.data, .bss, .init_array and the like).
# Sections, not symbols: a file-scope static, an anonymous-namespace variable
# and a function-local static each bring one, whatever their symbols say.
# Read-only texts go to .rodata; gcc 12 places a constexpr Literal built
# directly by its constructor in .data, so literals are written
# "constexpr Literal name = Literal{...}".
readelf_tool=$1; shift
bad=""
for object in "$@"; do
  found=$(LC_ALL=C "$readelf_tool" -S -W "$object" | sed -n 's/^ *\[ *[0-9]*\] *//p' | awk '
    { flags = (NF >= 10) ? $7 : "" }
    flags ~ /A/ && flags ~ /W/ && $5 !~ /^0+$/ { print $1 " (" $5 " hex bytes)" }')
  [ -n "$found" ] && bad="$bad$object:
$found
"
done
if [ -n "$bad" ]; then
  echo "core objects keep state outside the data area:" >&2
  printf '%s' "$bad" >&2
  exit 1
fi
