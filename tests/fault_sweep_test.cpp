// The fault sweep: a clean launch records every file call it makes; then, run
// by run, one of those calls fails with each DOS error it can give, once or
// from then on, and the launch must still end well.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "virtual_pc_fixture.h"

namespace {

using virtual_pc::Call;

const std::string original = "ABC\r\n 0 \r\n 252 \r\n";

std::string state_file(char flag) {
    std::string s = "ABC\r\n 1 \r\n 252 \r\n" + std::string(111, '\x1A');
    s[6] = flag;
    return s;
}

// Rows 1 and 2 of the closing screen: '#' in yellow on blue.
std::string screen_file() {
    std::string s{'\xFD', 0, 0, '\xA0', 0, 0x40, 0x01};
    for (int i = 0; i < 160; ++i) s += "#\x1E";
    return s;
}

// The calls as the figures name them.
const char* figure_name(Call c) {
    switch (c) {
        case Call::get_attributes: return "attributes";
        case Call::open_file: return "open";
        case Call::create_file: return "create";
        case Call::create_new_file: return "create-new";
        case Call::seek_from_start: return "seek";
        case Call::read_file: return "read";
        case Call::write_file: return "write";
        case Call::close_file: return "close";
        case Call::delete_file: return "delete";
        case Call::replace_file: return "replace";
        default: break;
    }
    return "?";
}

// The DOS errors each call can return (INT 21h AH=3Dh, 3Ch, 42h, 3Fh, 40h,
// 3Eh, 41h, 56h, 5Bh, 4300h), with the read and write faults of a failing disk.
std::vector<uint16_t> errors_of(Call c) {
    switch (c) {
        case Call::get_attributes: return {0x02, 0x03};
        case Call::open_file: return {0x02, 0x03, 0x04, 0x05, 0x0C};
        case Call::create_file: return {0x03, 0x04, 0x05};
        case Call::create_new_file: return {0x03, 0x04, 0x05, 0x50};
        case Call::seek_from_start: return {0x01, 0x06};
        case Call::read_file: return {0x05, 0x06, 0x1E};
        case Call::write_file: return {0x05, 0x06, 0x1D};
        case Call::close_file: return {0x06};
        case Call::delete_file: return {0x02, 0x03, 0x05};
        case Call::replace_file: return {0x02, 0x03, 0x05, 0x11};
        default: break;
    }
    return {};
}

// The file calls of a clean launch in order, and for which errors the
// launcher looks at each one's result (a failure there ends the run on the
// missing-file screen) or passes over it (the run goes on as if nothing had
// happened, or by another way to the same end).
// A failure of QTV.$$$'s write or close sends the rewrite to QTV.DAT in
// place, which only a fault that stays ends too.
enum class Seen { always, never, unless_not_found, when_it_stays };

// Where the run is when a call fails: QTV.DAT's read, its rewrite before the
// game, the one after it, or the closing screen.
enum class Phase { read, first_rewrite, second_rewrite, closing_screen };

struct CleanUse {
    Call call;
    Seen seen;
    const char* what;
    bool leaves_new = false;  // a failure seen here comes after QTV.DAT got this rewrite's contents
    // Where the file grew: seeks or writes that fail from here on leave no
    // way to cut it back, so the new contents' end stays beyond the old end
    // (end-of-file bytes here, which a read never reaches).
    bool keeps_grown_end = false;
    Phase phase = Phase::read;
};

bool seen_for(const CleanUse& use, uint16_t dos_error, bool persistent) {
    switch (use.seen) {
        case Seen::always: return true;
        case Seen::never: return false;
        case Seen::unless_not_found: return dos_error != 0x02;
        case Seen::when_it_stays: return persistent;
    }
    return true;
}

// The ways a launch rewrites QTV.DAT: by a replace, or in place, where DOS is
// older than 3.0, where QTV.DAT has a second name, or where the directory
// takes no new file.
enum class Path { replace, dos2, hard_link, read_only_directory };

// The rewrite in place of QTV.DAT by its 128 new bytes: grown first by the
// bytes beyond its end where it is shorter, else cut after the write.
std::vector<CleanUse> in_place_uses(bool grows) {
    std::vector<CleanUse> uses = {{Call::seek_from_start, Seen::always, "QTV.DAT: to its start"},
                                  {Call::read_file, Seen::always, "QTV.DAT: its old length"}};
    if (grows) {
        uses.push_back({Call::seek_from_start, Seen::always, "QTV.DAT: to its old end"});
        uses.push_back({Call::write_file, Seen::always, "QTV.DAT: beyond its old end"});
    }
    uses.push_back({Call::seek_from_start, Seen::always, "QTV.DAT: to its start again", false, grows});
    // A failure after the contents are whole leaves them.
    uses.push_back({Call::write_file, Seen::always, "QTV.DAT: the new contents", false, grows});
    if (!grows) uses.push_back({Call::write_file, Seen::always, "QTV.DAT: cut (0 bytes)", true});
    uses.push_back({Call::close_file, Seen::always, "QTV.DAT closed", true});
    return uses;
}

std::vector<CleanUse> rewrite_uses(Path path, bool first) {
    std::vector<CleanUse> uses;
    // The first rewrite holds the handle the read opened.
    // A QTV.DAT that seems missing is made anew, where the directory takes a new file.
    if (!first && path == Path::read_only_directory)
        uses.push_back({Call::open_file, Seen::always, "QTV.DAT held (missing: cannot be made)"});
    else if (!first) uses.push_back({Call::open_file, Seen::unless_not_found, "QTV.DAT held (missing: made anew)"});
    if (path == Path::dos2) {
        for (const CleanUse& u : in_place_uses(first)) uses.push_back(u);
    } else if (path == Path::replace) {
        for (const CleanUse& u : std::vector<CleanUse>{
                 {Call::get_attributes, Seen::never, "QTV.DAT's attributes, for QTV.$$$"},
                 {Call::create_new_file, Seen::never, "QTV.$$$ made (else QTV.DAT in place)"},
                 {Call::write_file, Seen::when_it_stays, "QTV.$$$ written (else QTV.DAT in place)"},
                 {Call::close_file, Seen::when_it_stays, "QTV.$$$ closed (else QTV.DAT in place)", true},
                 {Call::replace_file, Seen::always, "QTV.$$$ put in place of QTV.DAT"}})
            uses.push_back(u);
    } else {
        uses.push_back({Call::get_attributes, Seen::never, "QTV.DAT's attributes, for QTV.$$$"});
        uses.push_back({Call::create_new_file, Seen::never, "QTV.$$$ refused: QTV.DAT in place"});
        for (const CleanUse& u : in_place_uses(first)) uses.push_back(u);
    }
    for (CleanUse& u : uses) u.phase = first ? Phase::first_rewrite : Phase::second_rewrite;
    return uses;
}

std::vector<CleanUse> clean_uses(Path path) {
    std::vector<CleanUse> uses = {{Call::open_file, Seen::always, "QTV.DAT opened, to read and hold for the rewrite"},
                                  {Call::seek_from_start, Seen::always, "QTV.DAT block 0: to its place"},
                                  {Call::read_file, Seen::always, "QTV.DAT block 0 read"}};
    for (bool first : {true, false})
        for (auto& u : rewrite_uses(path, first)) uses.push_back(u);
    for (auto u : std::vector<CleanUse>{{Call::open_file, Seen::always, "QTV.SCR opened for reading and writing"},
                                        {Call::seek_from_start, Seen::always, "QTV.SCR block 0: to its place"},
                                        {Call::read_file, Seen::always, "QTV.SCR header through file 1"},
                                        {Call::close_file, Seen::always, "QTV.SCR file 1 closed"},
                                        {Call::open_file, Seen::always, "QTV.SCR opened for the image"},
                                        {Call::read_file, Seen::always, "QTV.SCR image header"},
                                        {Call::read_file, Seen::always, "QTV.SCR cells"},
                                        {Call::close_file, Seen::always, "QTV.SCR image closed"}}) {
        u.phase = Phase::closing_screen;
        uses.push_back(u);
    }
    return uses;
}

struct Screen {
    std::vector<uint8_t> cells;  // character, attribute, row by row
    bool operator==(const Screen&) const = default;
};

Screen screen_of(const virtual_pc::Machine& m) {
    Screen s;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            s.cells.push_back(m.cell_character(r, c)), s.cells.push_back(m.cell_attribute(r, c));
    return s;
}

bool missing_file_screen(const virtual_pc::Machine& m) {
    for (int r = 0; r < 25; ++r) {
        std::string expected(80, ' ');
        if (r == 1) expected.replace(0, 50, "   A file necessary to run the program is missing.");
        if (r == 2) expected.replace(0, 33, "   Please reinstall the software.");
        if (row_text(m, r) != expected) return false;
    }
    return true;
}

struct Fault {
    size_t at;     // index in the clean run's uses
    unsigned nth;  // the use of that call, from 1
    uint16_t dos_error;
    bool persistent;
    uint32_t space = 0;  // a full disk: the bytes it still takes (dos_error 0)
};

struct Result {
    int exit_code;
    Screen screen;
    bool missing_file;
    std::string dat, scr;
    bool temporary_left;
    unsigned open_handles;
    std::vector<Call> uses;
    bool game_ran;
    std::string game_view;  // QTV.DAT as the game found it
};

// Runs the rest of the scope as another user, where the test runs as root,
// whom a directory's mode does not stop.
struct UnprivilegedRun {
    static constexpr uid_t nobody = 65534;
    bool dropped = false;
    explicit UnprivilegedRun(const std::string& directory) {
        if (geteuid() != 0) return;
        for (const auto& e : std::filesystem::directory_iterator(directory))
            EXPECT_EQ(chown(e.path().c_str(), nobody, nobody), 0);
        EXPECT_EQ(chown(directory.c_str(), nobody, nobody), 0);
        dropped = seteuid(nobody) == 0;
        EXPECT_TRUE(dropped);
    }
    ~UnprivilegedRun() {
        if (dropped && seteuid(0) != 0) std::abort();
    }
};

Result launch(Path path, const Fault* fault, bool game_fails = false) {
    TemporaryDirectory directory;
    virtual_pc::MachineConfig config;
    if (path == Path::dos2) config.dos_version_major = 2;
    VirtualPc pc(config);
    write_file("QTV.DAT", original);
    write_file("QTV.SCR", screen_file());
    if (path == Path::hard_link) {
        EXPECT_EQ(link("QTV.DAT", "SAVED.DAT"), 0);
    }
    std::optional<UnprivilegedRun> unprivileged;
    if (path == Path::read_only_directory) {
        unprivileged.emplace(directory.path());
        EXPECT_EQ(chmod(directory.path().c_str(), 0555), 0);
    }
    pc.type(" ");
    Result r{};
    pc.hooks.execute = [&](const std::string&, const std::vector<std::string>&) {
        r.game_ran = true;
        r.game_view = read_file("QTV.DAT");
        return game_fails ? -1 : 0;
    };
    if (fault && fault->dos_error == 0) {
        pc.m.test.limit_space(fault->space);
    } else if (fault) {
        Call call = clean_uses(path)[fault->at].call;
        if (fault->persistent) pc.m.test.fail_from(call, fault->nth, fault->dos_error);
        else pc.m.test.fail(call, fault->nth, fault->dos_error);
    }
    r.exit_code = pc.run();
    if (path == Path::read_only_directory) chmod(directory.path().c_str(), 0755);
    unprivileged.reset();
    r.screen = screen_of(pc.m);
    r.missing_file = missing_file_screen(pc.m);
    r.dat = file_exists("QTV.DAT") ? read_file("QTV.DAT") : "(missing)";
    r.scr = read_file("QTV.SCR");
    r.temporary_left = file_exists("QTV.$$$");
    for (auto& f : state_of(pc.m).files.handles) r.open_handles += f.descriptor >= 0;
    // The file calls in order, as the faults count them.
    for (auto& c : pc.m.test.calls())
        if (virtual_pc::can_fail(c.call)) r.uses.push_back(c.call);
    return r;
}

// The first use at or after `at` of the same call whose failure the launcher
// sees; clean.size() when there is none.
size_t first_seen(const std::vector<CleanUse>& clean, const Fault& f) {
    for (size_t i = f.at; i < clean.size(); ++i) {
        if (clean[i].call != clean[f.at].call) continue;
        if (seen_for(clean[i], f.dos_error, f.persistent)) return i;
        if (!f.persistent) break;
    }
    return clean.size();
}

const char* path_name(Path path) {
    switch (path) {
        case Path::replace: return "replace";
        case Path::dos2: return "in place (DOS 2)";
        case Path::hard_link: return "in place (hard link)";
        case Path::read_only_directory: return "in place (read-only directory)";
    }
    return "?";
}

// What QTV.DAT holds after a failure seen at `use`: what it was before the
// run, until a rewrite's contents are whole in it.
std::string dat_after_failure_at(const CleanUse& use) {
    int rewrites = use.phase == Phase::second_rewrite ? 1 : use.phase == Phase::closing_screen ? 2 : 0;
    rewrites += use.leaves_new;
    return rewrites == 0 ? original : state_file(rewrites == 1 ? '1' : '0');
}

class FaultSweep : public ::testing::TestWithParam<Path> {};

TEST_P(FaultSweep, EveryFailingFileCallOfALaunchEndsWell) {
    const Path path = GetParam();
    const std::vector<CleanUse> clean = clean_uses(path);
    const Result reference = launch(path, nullptr);
    ASSERT_EQ(reference.exit_code, 0);
    ASSERT_EQ(reference.dat, state_file('0'));
    ASSERT_EQ(reference.game_view, state_file('1'));
    ASSERT_FALSE(reference.missing_file);
    ASSERT_EQ(reference.screen.cells[(1 * 80) * 2], '#');
    // The clean run makes exactly the calls the table names.
    ASSERT_EQ(reference.uses.size(), clean.size());
    for (size_t i = 0; i < clean.size(); ++i)
        ASSERT_EQ(reference.uses[i], clean[i].call) << "use " << i << ": " << clean[i].what;

    std::vector<Fault> faults;
    std::map<Call, unsigned> nth;
    for (size_t i = 0; i < clean.size(); ++i) {
        unsigned n = ++nth[clean[i].call];
        for (uint16_t e : errors_of(clean[i].call)) {
            // DOS 2 runs one program at a time: nothing makes a file that is there look missing.
            if (path == Path::dos2 && clean[i].call == Call::open_file && e == dos_error_file_not_found) continue;
            for (bool persistent : {false, true}) faults.push_back({i, n, e, persistent});
        }
        // A full disk: the write gets part of its block, or nothing.
        if (clean[i].call == Call::write_file)
            for (uint32_t part : {100u, 0u}) faults.push_back({i, n, 0, true, (n - 1) * 128 + part});
    }

    unsigned runs[2] = {}, ended[2] = {}, went_on[2] = {};
    std::map<std::string, unsigned> by_call;
    for (const Fault& f : faults) {
        const CleanUse& use = clean[f.at];
        SCOPED_TRACE(::testing::Message()
                     << figure_name(use.call) << " #" << f.nth << " (" << use.what << ") "
                     << (f.dos_error ? "error " : "disk full, space ") << (f.dos_error ? f.dos_error : f.space)
                     << (f.persistent ? ", from then on" : ", once"));
        Result r = launch(path, &f);
        ++runs[f.persistent];
        ++by_call[figure_name(use.call)];
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.scr, screen_file()) << "QTV.SCR is the launcher's to read, not to change";
        EXPECT_FALSE(r.temporary_left) << "QTV.DAT is there, so QTV.$$$ must go";
        // Only a handle whose close failed may stay open.
        unsigned failed_closes = 0;
        if (use.call == Call::close_file) {
            unsigned closes = 0;
            for (Call c : r.uses) closes += c == Call::close_file;
            failed_closes = f.persistent ? closes - f.nth + 1 : 1;
        }
        EXPECT_LE(r.open_handles, failed_closes);

        // A full disk ends the first rewrite, which needs room beyond the
        // original's few bytes; the second fits in place in the 128 bytes
        // the first left.
        size_t seen = f.dos_error ? first_seen(clean, f) : f.nth == 1 ? f.at : clean.size();
        if (seen == clean.size()) {
            ++went_on[f.persistent];
            EXPECT_TRUE(r.screen == reference.screen) << "the run goes on to the closing screen";
            EXPECT_EQ(r.dat, reference.dat);
            EXPECT_EQ(r.game_view, state_file('1')) << "the game finds QTV.DAT marked";
            continue;
        }
        ++ended[f.persistent];
        EXPECT_TRUE(r.missing_file) << "ends on the missing-file screen";
        // Never doubled, cut or mixed: as before the run or as the last whole rewrite left it.
        std::string expected = dat_after_failure_at(clean[seen]);
        if (clean[seen].keeps_grown_end && f.persistent) expected += state_file('1').substr(expected.size());
        EXPECT_EQ(r.dat, expected);
        EXPECT_EQ(r.game_ran, clean[seen].phase >= Phase::second_rewrite);
        if (r.game_ran) {
            EXPECT_EQ(r.game_view, state_file('1'));
        }
    }

    // A command processor that cannot be run: the launch goes on without the game.
    Result no_game = launch(path, nullptr, true);
    EXPECT_EQ(no_game.exit_code, 0);
    EXPECT_TRUE(no_game.screen == reference.screen);
    EXPECT_EQ(no_game.dat, reference.dat);

    std::string figures = std::string("fault sweep, ") + path_name(path) + ": " + std::to_string(clean.size()) +
                          " file calls in a clean launch; " + std::to_string(runs[0] + runs[1] + 1) +
                          " runs: " + std::to_string(runs[0]) + " with one call failing once (" +
                          std::to_string(ended[0]) + " ended on the missing-file screen, " +
                          std::to_string(went_on[0]) + " went on), " + std::to_string(runs[1]) +
                          " failing from then on (" + std::to_string(ended[1]) + " ended, " +
                          std::to_string(went_on[1]) + " went on), 1 with the game not started; by call:";
    for (auto& [call, n] : by_call) figures += " " + call + " " + std::to_string(n);
    std::printf("%s\n", figures.c_str());
}

std::string test_name(const ::testing::TestParamInfo<Path>& info) {
    const char* names[] = {"Replace", "InPlaceDos2", "InPlaceHardLink", "InPlaceReadOnlyDirectory"};
    return names[unsigned(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Paths, FaultSweep,
                         ::testing::Values(Path::replace, Path::dos2, Path::hard_link, Path::read_only_directory),
                         test_name);

}  // namespace
