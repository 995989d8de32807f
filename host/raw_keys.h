// Raw keys from a terminal while the page goes to a file or pipe.
#pragma once
// Keys from a terminal while the page goes elsewhere (qtv > page.txt): the
// terminal in raw mode as the front-end has it (no echo, no Enter needed,
// the keys decoded as the front-end decodes them), its modes given back to
// the game and at the end.
#include <termios.h>
#include <vector>

#include "host/key_decoder.h"
#include "platform/virtual/machine.h"

class RawKeys {
public:
    explicit RawKeys(virtual_pc::Machine& m) : m_(m) {}
    ~RawKeys() { finish(); }
    RawKeys(const RawKeys&) = delete;
    RawKeys& operator=(const RawKeys&) = delete;

    // Takes the terminal's modes; false when standard input has none.
    bool start();
    // Adds the keys typed; with wait, until there is a key, a break or the end of input.
    void refill_keys(bool wait);
    void child_hook(bool child_running);
    // The terminal's modes as they were found.
    void finish();

private:
    void set_raw(bool raw);
    void take_stop();
    // whole_job: the suspend key, which stops the job as the terminal would; else a SIGTSTP that came.
    void stop_here(bool whole_job);
    bool read_keys();  // false at the end of input
    void take(const std::vector<terminal_keys::Typed>& typed);

    virtual_pc::Machine& m_;
    bool active_ = false;
    termios found_{};
    terminal_keys::ByteDecoder decoder_;
};
