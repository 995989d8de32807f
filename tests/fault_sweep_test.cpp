// The fault sweep: a clean launch records every file call it makes; then, run
// by run, one of those calls fails with each DOS error it can give, once or
// from then on, and the launch must still end well.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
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
// 3Eh, 41h, 56h, 5Bh), with the read and write faults of a failing disk.
std::vector<uint16_t> errors_of(Call c) {
    switch (c) {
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

struct CleanUse {
    Call call;
    Seen seen;
    const char* what;
    bool leaves_new = false;  // a failure seen here comes after QTV.DAT got this rewrite's contents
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

std::vector<CleanUse> rewrite_uses() {
    return {{Call::open_file, Seen::unless_not_found, "QTV.DAT held for the rewrite (missing: made anew)"},
            {Call::create_new_file, Seen::never, "QTV.$$$ made (else QTV.DAT is rewritten in place)"},
            {Call::write_file, Seen::when_it_stays, "QTV.$$$ written (else QTV.DAT in place)"},
            {Call::close_file, Seen::when_it_stays, "QTV.$$$ closed (else QTV.DAT in place)", true},
            {Call::replace_file, Seen::always, "QTV.$$$ put in place of QTV.DAT"}};
}

std::vector<CleanUse> clean_uses() {
    std::vector<CleanUse> uses = {{Call::open_file, Seen::always, "QTV.DAT opened for reading"},
                                  {Call::seek_from_start, Seen::never, "QTV.DAT block 0 (result not examined)"},
                                  {Call::read_file, Seen::always, "QTV.DAT block 0 read"},
                                  {Call::close_file, Seen::always, "QTV.DAT closed"}};
    for (int rewrite = 0; rewrite < 2; ++rewrite)
        for (auto& u : rewrite_uses()) uses.push_back(u);
    for (auto& u : std::vector<CleanUse>{{Call::open_file, Seen::always, "QTV.SCR opened for reading and writing"},
                                         {Call::seek_from_start, Seen::never, "QTV.SCR block 0"},
                                         {Call::read_file, Seen::always, "QTV.SCR header through file 1"},
                                         {Call::close_file, Seen::always, "QTV.SCR file 1 closed"},
                                         {Call::open_file, Seen::always, "QTV.SCR opened for the image"},
                                         {Call::read_file, Seen::always, "QTV.SCR image header"},
                                         {Call::read_file, Seen::always, "QTV.SCR cells"},
                                         {Call::close_file, Seen::always, "QTV.SCR image closed"}})
        uses.push_back(u);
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

Result launch(const Fault* fault, bool game_fails = false) {
    TemporaryDirectory directory;
    VirtualPc pc;
    write_file("QTV.DAT", original);
    write_file("QTV.SCR", screen_file());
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
        Call call = clean_uses()[fault->at].call;
        if (fault->persistent) pc.m.test.fail_from(call, fault->nth, fault->dos_error);
        else pc.m.test.fail(call, fault->nth, fault->dos_error);
    }
    r.exit_code = pc.run();
    r.screen = screen_of(pc.m);
    r.missing_file = missing_file_screen(pc.m);
    r.dat = file_exists("QTV.DAT") ? read_file("QTV.DAT") : "(missing)";
    r.scr = read_file("QTV.SCR");
    r.temporary_left = file_exists("QTV.$$$");
    for (auto& f : pc.m.files.handles) r.open_handles += f.descriptor >= 0;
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

TEST(FaultSweep, EveryFailingFileCallOfALaunchEndsWell) {
    const std::vector<CleanUse> clean = clean_uses();
    const Result reference = launch(nullptr);
    ASSERT_EQ(reference.exit_code, 0);
    ASSERT_EQ(reference.dat, state_file('0'));
    ASSERT_EQ(reference.game_view, state_file('1'));
    ASSERT_FALSE(reference.missing_file);
    ASSERT_EQ(reference.screen.cells[(1 * 80) * 2], '#');
    // The clean run makes exactly the calls the table names.
    ASSERT_EQ(reference.uses.size(), clean.size());
    for (size_t i = 0; i < clean.size(); ++i)
        ASSERT_EQ(reference.uses[i], clean[i].call) << "use " << i << ": " << clean[i].what;
    size_t first_replace = 0, second_replace = 0;
    for (size_t i = 0; i < clean.size(); ++i)
        if (clean[i].call == Call::replace_file) (first_replace ? second_replace : first_replace) = i;

    std::vector<Fault> faults;
    std::map<Call, unsigned> nth;
    for (size_t i = 0; i < clean.size(); ++i) {
        unsigned n = ++nth[clean[i].call];
        for (uint16_t e : errors_of(clean[i].call))
            for (bool persistent : {false, true}) faults.push_back({i, n, e, persistent});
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
        Result r = launch(&f);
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
        // QTV.DAT as before the run or as the last whole rewrite left it.
        size_t rewritten = seen;  // as if seen past the rewrite's replace when it left the new contents
        while (clean[seen].leaves_new && clean[rewritten].call != Call::replace_file) ++rewritten;
        if (clean[seen].leaves_new) ++rewritten;
        const std::string expected = rewritten <= first_replace    ? original
                                     : rewritten <= second_replace ? state_file('1')
                                                                   : state_file('0');
        EXPECT_EQ(r.dat, expected);
        EXPECT_EQ(r.game_ran, seen > first_replace);
        if (r.game_ran) {
            EXPECT_EQ(r.game_view, state_file('1'));
        }
    }

    // A command processor that cannot be run: the launch goes on without the game.
    Result no_game = launch(nullptr, true);
    EXPECT_EQ(no_game.exit_code, 0);
    EXPECT_TRUE(no_game.screen == reference.screen);
    EXPECT_EQ(no_game.dat, reference.dat);

    std::string figures = "fault sweep: " + std::to_string(clean.size()) + " file calls in a clean launch; " +
                          std::to_string(runs[0] + runs[1] + 1) + " runs: " + std::to_string(runs[0]) +
                          " with one call failing once (" + std::to_string(ended[0]) +
                          " ended on the missing-file screen, " + std::to_string(went_on[0]) + " went on), " +
                          std::to_string(runs[1]) + " failing from then on (" + std::to_string(ended[1]) + " ended, " +
                          std::to_string(went_on[1]) + " went on), 1 with the game not started; by call:";
    for (auto& [call, n] : by_call) figures += " " + call + " " + std::to_string(n);
    std::printf("%s\n", figures.c_str());
}

}  // namespace
