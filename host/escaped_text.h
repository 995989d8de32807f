// Names and values from outside (directories, files, settings, options) as
// they are printed: what could act on a terminal or break a line is escaped,
// as ls -b escapes it.
#pragma once
#include <string>

// True when the environment's locale asks for UTF-8.
bool locale_is_utf8();

// Control characters (C0, DEL and C1) and bytes that are not UTF-8 as C
// escapes (\n, \a, \033, \377...), and a backslash doubled; the rest as it
// is. Without UTF-8 every byte above ASCII is escaped: in an 8-bit set some
// of them are C1 controls.
std::string escaped(const std::string& text, bool utf8 = locale_is_utf8());
