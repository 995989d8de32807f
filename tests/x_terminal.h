// Terminal emulators under Xvfb, for the tests: a display of its own (Xvfb
// picks a free number), a terminal window running a script, its window name
// read and keys typed into it as a person would, through xdotool.
#pragma once
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/terminal_pty.h"
#include "tests/tmux_screen.h"
#include "tests/xvfb_display.h"

namespace x_terminal {

constexpr int wait_ms = 10000;
constexpr int poll_interval_ms = 20;
constexpr int start_attempts = 3;

inline bool wait_until(const std::function<bool()>& done) {
    auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
    while (!done()) {
        if (pty_run::Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_interval_ms));
    }
    return true;
}

inline void end_child(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Xvfb on a free display, ended with the object, once a client gets an answer from it.
class Display {
public:
    Display() {
        if (!x_.display().empty() &&
            wait_until([&] { return !run_on(x_.display(), "xdotool getdisplaygeometry").empty(); }))
            name_ = x_.display();
    }

    bool ready() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    // A command run with this display, its standard output.
    std::string run(const std::string& command) const { return run_on(name_, command); }

private:
    static std::string run_on(const std::string& display, const std::string& command) {
        return tmux_screen::run("DISPLAY=" + display + " " + command + " 2>/dev/null");
    }

    XvfbDisplay x_;
    std::string name_;
};

// The emulators, each started with the instance name the window is found by.
enum class Emulator { xterm, urxvt, st };

inline const char* program_of(Emulator e) {
    switch (e) {
        case Emulator::xterm: return "xterm";
        case Emulator::urxvt: return "urxvt";
        case Emulator::st: return "st";
    }
    return "";
}

// One terminal window running `sh script` in directory, with the environment
// given (and DISPLAY); 80x25 unless told.
class Window {
public:
    Window(const Display& display, Emulator emulator, const std::string& directory, const std::string& script,
           const std::vector<std::string>& environment, const std::string& geometry = "80x25")
        : display_(display), instance_("qtvtest" + std::to_string(getpid()) + "x" + std::to_string(next_number())) {
        std::vector<std::string> argv{program_of(emulator)};
        switch (emulator) {
            case Emulator::xterm:
                // F12 dumps the screen as XHTML into the current directory.
                argv.insert(argv.end(), {"-name", instance_, "-geometry", geometry, "-xrm",
                                         "XTerm*VT100.translations: #override <Key>F12: dump-html()"});
                break;
            case Emulator::urxvt: argv.insert(argv.end(), {"-name", instance_, "-geometry", geometry}); break;
            case Emulator::st: argv.insert(argv.end(), {"-n", instance_, "-g", geometry}); break;
        }
        argv.insert(argv.end(), {"-e", "/bin/sh", script});
        // A terminal that could not reach the display (a server still busy
        // starting under load) is started again.
        for (int attempt = 0; attempt < start_attempts && id_.empty(); ++attempt) {
            end_child(pid_);
            pid_ = fork();
            if (pid_ == 0) {
                if (chdir(directory.c_str()) != 0) _exit(126);
                pty_run::remove_qtv_settings();
                // The sanitizers' settings of a sanitized build go on to the programs it runs.
                std::vector<std::string> kept;
                for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
                    if (const char* value = std::getenv(name)) kept.push_back(std::string(name) + "=" + value);
                clearenv();
                for (auto& k : kept) putenv(k.data());
                setenv("DISPLAY", display.name().c_str(), 1);
                setenv("PATH", "/usr/bin:/bin", 1);
                setenv("HOME", directory.c_str(), 1);
                for (const auto& e : environment) putenv(const_cast<char*>(e.c_str()));
                std::vector<char*> args;
                for (auto& a : argv) args.push_back(a.data());
                args.push_back(nullptr);
                execvp(args[0], args.data());
                _exit(127);
            }
            bool ended = false;
            wait_until([&] {
                id_ = display_.run("xdotool search --classname '" + instance_ + "'");
                id_ = id_.substr(0, id_.find('\n'));
                ended = id_.empty() && waitpid(pid_, nullptr, WNOHANG) == pid_;
                return !id_.empty() || ended;
            });
            if (ended) pid_ = -1;
        }
    }
    ~Window() { end_child(pid_); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool ready() const { return !id_.empty(); }
    std::string name() const {
        std::string n = display_.run("xdotool getwindowname " + id_);
        if (!n.empty() && n.back() == '\n') n.pop_back();
        return n;
    }
    bool name_becomes(const std::string& expected) const {
        return wait_until([&] { return name() == expected; });
    }
    // Keys by xdotool's names (x, F12, Return), to the focused window as typed.
    void keys(const std::string& names) const { display_.run("xdotool windowfocus " + id_ + " key " + names); }

private:
    static int next_number() {
        static int number = 0;
        return ++number;
    }
    const Display& display_;
    std::string instance_;
    pid_t pid_ = -1;
    std::string id_;
};

}  // namespace x_terminal
