// The CPU that DOSBox spends while QTV.COM's title waits for a key that does
// not come: the processor time the kernel accounts to the DOSBox process
// over a window of wall time, counted in clock ticks. Beside it the floor:
// DOSBox running a program that does nothing but halt until the next
// interrupt, which costs whatever DOSBox itself costs on this machine.
#pragma once
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dosbox_idle {

namespace fs = std::filesystem;

constexpr double window_seconds = 5;
constexpr int start_limit_seconds = 60;  // a guard against a DOSBox that never gets there
constexpr int floor_settle_ms = 2000;    // DOSBox's own start-up, before the floor's window
const std::string waiting_state = "ABC\r\n 0 \r\n 252 \r\n";
const std::string floor_program = "\xFB\xF4\xEB\xFC";  // sti; hlt; jmp back to the hlt

struct Figure {
    bool measured = false;
    std::string message;  // why not, when not measured
    long ticks = 0;       // user and system, over the window
    double seconds = 0;   // the window's wall time
    double cores() const { return seconds > 0 ? double(ticks) / double(sysconf(_SC_CLK_TCK)) / seconds : 0; }
};

inline long process_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int n = 3; fields >> field; ++n) {  // field 3 is the state
        if (n == 14) utime = std::stol(field);
        if (n == 15) {
            stime = std::stol(field);
            return utime + stime;
        }
    }
    return -1;
}

inline bool title_reached(const fs::path& dat) {
    std::ifstream in(dat, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return bytes.compare(0, 10, "ABC\r\n 1 \r\n") == 0;  // rewritten as started, just before the title
}

// One DOSBox run at the cycles given ("max", "fixed 20000") of the program
// put in a fresh game directory by fill(game) and started as `program`:
// its ticks over window_seconds once ready(game) holds.
template <typename Fill, typename Ready>
Figure measure(const std::string& cycles, const char* program, Fill fill, Ready ready) {
    Figure f;
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
        f.message = "dosbox is not installed (make deps)";
        return f;
    }
    std::string pattern = (fs::temp_directory_path() / "qtv-idle-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        f.message = "cannot make a temporary directory";
        return f;
    }
    fs::path dir = pattern, game = dir / "GAME";
    fs::create_directory(game);
    fill(game);
    std::ofstream(dir / "dosbox.conf") << "[sdl]\noutput=surface\n[dosbox]\nmachine=vgaonly\nmemsize=16\n"
                                       << "[cpu]\ncore=normal\ncycles=" << cycles << "\n"
                                       << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                                       << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
                                       << "[midi]\nmpu401=none\nmididevice=none\n"
                                       << "[autoexec]\nmount c \"" << game.string() << "\"\nc:\n"
                                       << program << "\n";
    pid_t pid = fork();
    if (pid == 0) {
        int log = open((dir / "dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1), dup2(log, 2);
        setenv("HOME", dir.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (chdir(dir.c_str()) == 0)
            execlp("dosbox", "dosbox", "-conf", (dir / "dosbox.conf").c_str(), "-noconsole", (char*)nullptr);
        _exit(127);
    }
    auto now = [] { return std::chrono::steady_clock::now(); };
    auto started = now();
    bool reached = false, ended = false;
    while (!(reached = ready(game, now() - started)) && now() - started < std::chrono::seconds(start_limit_seconds) &&
           !(ended = waitpid(pid, nullptr, WNOHANG) == pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (reached) {
        long before = process_ticks(pid);
        auto from = now();
        std::this_thread::sleep_for(std::chrono::duration<double>(window_seconds));
        long after = process_ticks(pid);
        f.seconds = std::chrono::duration<double>(now() - from).count();
        f.measured = before >= 0 && after >= before;
        f.ticks = after - before;
        if (!f.measured) f.message = "DOSBox ended during the window";
    } else {
        f.message = std::string(program) + " never got ready under DOSBox";
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    if (!std::getenv("QTV_KEEP_DOSBOX")) fs::remove_all(dir, ignored);
    return f;
}

// QTV.COM from dos_dir with its title left waiting.
inline Figure measure_waiting_title(const fs::path& dos_dir, const std::string& cycles) {
    using namespace std::chrono;
    steady_clock::duration rewritten{};
    bool seen = false;
    return measure(
        cycles, "QTV.COM",
        [&](const fs::path& game) {
            fs::copy_file(dos_dir / "QTV.COM", game / "QTV.COM");
            std::ofstream(game / "QTV.DAT", std::ios::binary) << waiting_state;
        },
        [&](const fs::path& game, steady_clock::duration since) {
            // The title is drawn right after the rewrite; it stands half a second later.
            if (!seen && title_reached(game / "QTV.DAT")) seen = true, rewritten = since;
            return seen && since - rewritten >= milliseconds(500);
        });
}

// The floor: DOSBox halting between interrupts and doing nothing else.
inline Figure measure_floor(const std::string& cycles) {
    return measure(
        cycles, "HALT.COM",
        [](const fs::path& game) { std::ofstream(game / "HALT.COM", std::ios::binary) << floor_program; },
        [](const fs::path&, std::chrono::steady_clock::duration since) {
            return since >= std::chrono::milliseconds(floor_settle_ms);
        });
}

}  // namespace dosbox_idle
