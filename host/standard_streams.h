// Standard input, output and error, each there before anything else opens a file.
#pragma once

// A closed standard stream is opened on /dev/null, so that no file qtv opens
// (the signals' wake pipe, a DOS handle) takes its number: closed input is
// then an input that has ended, which the launcher takes as a Ctrl-Break.
void open_closed_standard_streams();
