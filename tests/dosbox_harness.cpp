// Runs DOS programs under DOSBox, headless, and reads back what they saved.
#include "tests/dosbox_harness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/pc_addresses.h"

namespace fs = std::filesystem;

namespace dosbox {

namespace {

constexpr int timeout_seconds = 120;  // a guard against a hung run, not a measure
constexpr size_t recording_header = 16;
constexpr size_t game_view_bytes = 4 + 128 + 1 + 1 + 2 + 2 + 512 + 2 + 1024;

uint16_t word_at(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

std::string shell_quote(const std::string& s) {
    std::string quoted = "'";
    for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

bool available(std::string& message) {
    if (std::system("command -v dosbox >/dev/null 2>&1") == 0) return true;
    message = "DOSBox is missing: install it with `make deps` (or `apt-get install -y dosbox`)";
    return false;
}

fs::path dos_program(const std::string& name) {
#ifdef QTV_DOS_DIR
    return fs::path(QTV_DOS_DIR) / name;
#else
    return fs::path("build/dos") / name;
#endif
}

std::string Recording::row_text(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) text += char(colour_page.at(size_t(row * 160 + column * 2)));
    return text;
}

Run::Run(std::string machine_type) : machine(std::move(machine_type)) {
    std::string pattern = (fs::temp_directory_path() / "qtv-dosbox-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    dir = pattern;
    fs::create_directory(dir / "GAME");
}

Run::~Run() {
    if (!std::getenv("QTV_KEEP_DOSBOX")) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
}

void Run::put_file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / "GAME" / name, std::ios::binary) << bytes;
}

void Run::put_program(const std::string& name) {
    fs::path from = dos_program(name);
    if (!fs::exists(from)) throw std::runtime_error(from.string() + " has not been built");
    fs::copy_file(from, dir / "GAME" / name, fs::copy_options::overwrite_existing);
}

bool Run::execute(std::string& message) {
    if (!available(message)) return false;
    std::string batch = "@ECHO OFF\r\n";
    for (const std::string& line : commands) batch += line + "\r\n";
    put_file("RUN.BAT", batch);
    std::ofstream conf(dir / "dosbox.conf");
    conf << "[sdl]\noutput=surface\n"
         << "[dosbox]\nmachine=" << machine << "\nmemsize=16\n"
         << "[cpu]\ncore=normal\ncycles=max\n"
         << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
         << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n"
         << "[autoexec]\n";
    if (!floppy.empty()) conf << "imgmount a \"" << floppy.string() << "\" -t floppy\n";
    conf << "mount c \"" << (dir / "GAME").string() << "\"\nc:\nCALL RUN.BAT\nexit\n";
    conf.close();
    std::string command = "cd " + shell_quote(dir.string()) + " && HOME=" + shell_quote(dir.string()) +
                          " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " + std::to_string(timeout_seconds) +
                          " dosbox -conf dosbox.conf -noconsole -exit" + " >dosbox.log 2>&1";
    int status = std::system(command.c_str());
    if (status != 0) {
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        message = code == 124 ? "DOSBox did not finish within " + std::to_string(timeout_seconds) + " s"
                              : "DOSBox failed with status " + std::to_string(code);
        std::ifstream log(dir / "dosbox.log");
        message += "; its log:\n" + std::string(std::istreambuf_iterator<char>(log), {});
        return false;
    }
    return true;
}

bool Run::has_file(const std::string& name) const { return fs::exists(dir / "GAME" / name); }

std::string Run::read_file(const std::string& name) const {
    std::ifstream in(dir / "GAME" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<Recording> Run::recordings(const std::string& name) const {
    std::string bytes = read_file(name);
    std::vector<Recording> found;
    const size_t size = recording_header + 2 * text_page_bytes;
    for (size_t at = 0; at + size <= bytes.size() && bytes.compare(at, 4, "RECD") == 0; at += size) {
        Recording r;
        auto byte = [&](size_t i) { return uint8_t(bytes[at + i]); };
        r.exec_failed = byte(4) != 0;
        r.exit_code = byte(5);
        r.termination_type = byte(6);
        r.video_mode = byte(7);
        r.columns = byte(8);
        r.cursor_row = byte(9);
        r.cursor_column = byte(10);
        r.cursor_start = byte(11);
        r.cursor_end = byte(12);
        r.shift_state = byte(13);
        r.model = byte(14);
        auto page = bytes.begin() + long(at + recording_header);
        r.colour_page.assign(page, page + long(text_page_bytes));
        r.mono_page.assign(page + long(text_page_bytes), page + long(2 * text_page_bytes));
        found.push_back(std::move(r));
    }
    return found;
}

std::vector<GameView> Run::game_views() const {
    std::string bytes = read_file("KLEP1.OUT");
    std::vector<GameView> found;
    for (size_t at = 0; at + game_view_bytes <= bytes.size() && bytes.compare(at, 4, "KLEP") == 0;
         at += game_view_bytes) {
        std::string r = bytes.substr(at, game_view_bytes);
        GameView v;
        v.tail_length = uint8_t(r[4]);
        v.tail = r.substr(5, std::min<size_t>(v.tail_length, 127));
        v.tail_terminator = v.tail_length < 127 ? uint8_t(r[5 + v.tail_length]) : 0;
        v.shift_state = uint8_t(r[132]);
        v.waiting_key = uint8_t(r[133]) == 0xFF ? -1 : uint8_t(r[133]);
        v.largest_block = word_at(r, 134);
        uint16_t dat_length = word_at(r, 136);
        v.dat_found = dat_length != 0xFFFF;
        if (v.dat_found) v.dat = r.substr(138, std::min<size_t>(dat_length, 512));
        uint16_t environment_length = word_at(r, 650);
        std::string environment = r.substr(652, std::min<size_t>(environment_length, 1024));
        for (size_t start = 0; start < environment.size() && environment[start] != 0;) {
            size_t end = environment.find('\0', start);
            if (end == std::string::npos) end = environment.size();
            v.environment.push_back(environment.substr(start, end - start));
            start = end + 1;
        }
        found.push_back(std::move(v));
    }
    return found;
}

}  // namespace dosbox
