#!/bin/sh
# The C++ sources as .clang-format says, by the one clang-format the project
# pins, so that two versions never argue over a file.
set -eu
source_dir=$1
cd "$source_dir"
files=$(find . -path ./build -prune -o -path ./web/node_modules -prune -o -path ./tests/fixtures/format -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
clang-format-14 --dry-run --Werror $files
echo "format: $(echo "$files" | wc -l) files as .clang-format says"
