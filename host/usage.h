// What qtv --help and qtv --version print, and the hint after a refusal.
#pragma once

const char* usage_text();
const char* version_text();
// What follows a refused command line on standard error.
const char* usage_hint();
