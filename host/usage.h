#pragma once
// What qtv --help and qtv --version print.

const char* usage_text();
const char* version_text();
