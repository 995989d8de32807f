// What qtv --help and qtv --version print.
#pragma once

const char* usage_text();
const char* version_text();
