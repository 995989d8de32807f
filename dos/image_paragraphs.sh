#!/bin/sh
# The virtual PC loads the launcher as large as QTV.COM is: the paragraphs
# before the data area, PSP included, as the link map gives them. The header
# is rewritten only when the number changes.
# Usage: image_paragraphs.sh QTV.COM.map OUTPUT.h
map=$1
out=$2
address=$(sed -n 's/^ *\(0x[0-9a-fA-F]*\) *qtv_data_area = \.$/\1/p' "$map")
if [ -z "$address" ]; then
    echo "$0: $map gives no address for qtv_data_area" >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
printf '%s\n' "// Made from QTV.COM's link map by dos/image_paragraphs.sh." "#pragma once" "#include <stdint.h>" \
    "constexpr uint16_t launcher_image_paragraphs = $((address / 16));  // the PSP and QTV.COM's image" >"$out.new"
if cmp -s "$out.new" "$out"; then rm "$out.new"; else mv "$out.new" "$out"; fi
