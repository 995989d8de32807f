// Runs DOS programs under DOSBox, headless: a game directory mounted as C:,
// a batch of commands run from it, then the files they left read back.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dosbox {

// False, with a message saying how to get it, when DOSBox is not installed.
bool available(std::string& message);

// Where the build puts QTV.COM and the test programs.
std::filesystem::path dos_program(const std::string& name);

// What RECORD.COM saved after the program it ran had ended.
struct Recording {
    bool exec_failed = false;
    uint8_t exit_code = 0, termination_type = 0;
    uint8_t video_mode = 0, columns = 0;
    uint8_t cursor_row = 0, cursor_column = 0, cursor_start = 0, cursor_end = 0;
    uint8_t shift_state = 0;
    uint8_t model = 0;                            // the ROM model byte
    std::vector<uint8_t> colour_page, mono_page;  // 4,000 bytes each
    std::string row_text(int row) const;          // of the colour page, trailing spaces kept
};

// What the stand-in KLEP1.COM saw while it ran.
struct GameView {
    std::string tail;             // the tail's characters, without length byte and CR
    unsigned tail_length = 0;     // the length byte
    uint8_t tail_terminator = 0;  // the byte after the characters
    uint8_t shift_state = 0;
    int waiting_key = -1;        // a key DOS held for the game as it began; -1: none
    uint16_t largest_block = 0;  // paragraphs
    bool dat_found = false;
    std::string dat;
    std::vector<std::string> environment;
};

struct Run {
    explicit Run(std::string machine = "vgaonly");
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    std::string machine;
    std::filesystem::path dir;          // the game directory, C:
    std::vector<std::string> commands;  // a batch run from C:, ECHO OFF
    std::filesystem::path floppy;       // a disk image mounted as A: first, when given

    void put_file(const std::string& name, const std::string& bytes);
    void put_program(const std::string& name);  // from the build, e.g. "QTV.COM"
    // Runs DOSBox once; false with a message when it is missing, fails or hangs.
    bool execute(std::string& message);

    bool has_file(const std::string& name) const;
    std::string read_file(const std::string& name) const;
    std::vector<Recording> recordings(const std::string& name = "RECORD.OUT") const;
    std::vector<GameView> game_views() const;  // KLEP1.OUT
};

}  // namespace dosbox
