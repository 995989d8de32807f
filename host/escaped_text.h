// Names and values from outside (directories, files, settings, options) as
// they are printed: what could act on a terminal or break a line is escaped,
// as ls -b escapes it.
#pragma once
#include <string>

// Control characters (C0, DEL and C1) and bytes that are not UTF-8 as C
// escapes (\n, \a, \033, \377...), and a backslash doubled; the rest as it is.
std::string escaped(const std::string& text);
