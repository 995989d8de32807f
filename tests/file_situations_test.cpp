// The files the launcher writes, in the situations a game directory on a
// shared Linux machine can be in: links in and out, hard links, modes,
// owners, umasks, an unwritable directory, leftovers, a game that replaces
// QTV.DAT. The real qtv runs in each, as root and as an unprivileged user;
// whatever happens, the run ends with exit code 0 and nothing outside the
// game directory is created, changed or removed.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace fs = std::filesystem;

namespace {

const std::string original = "Player One\r\n 0 \r\n 7 \r\n";
const std::string rewritten_text = "Player One\r\n 0 \r\n 252 \r\n";
const std::string rewritten = rewritten_text + std::string(128 - rewritten_text.size(), '\x1A');
const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 10, 0} +
                                  "D\x07o\x07n\x07"
                                  "e\x07!\x07";
const std::string outside_bytes = original;  // a whole launch state, so a load through a link gets on

constexpr uid_t unprivileged = 65534;  // nobody, nogroup
constexpr uid_t root = 0;

enum class Runner { root, user };

std::string runner_name(Runner r) { return r == Runner::root ? "root" : "unprivileged user"; }

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spill(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Every entry under a directory with its type, mode, owner and contents.
std::map<std::string, std::string> snapshot(const fs::path& top) {
    std::map<std::string, std::string> entries;
    for (auto& e : fs::recursive_directory_iterator(top)) {
        struct stat st;
        if (lstat(e.path().c_str(), &st) != 0) continue;
        std::string what =
            std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " ";
        if (S_ISREG(st.st_mode)) what += slurp(e.path());
        if (S_ISLNK(st.st_mode)) what += fs::read_symlink(e.path()).string();
        entries[fs::relative(e.path(), top).string()] = what;
    }
    return entries;
}

// A game directory GAME/ beside the world outside it (WORLD/), the tools and
// the run's input and output in a temporary directory of their own.
struct GameDirectory {
    fs::path base, game, world, io;
    uid_t user = getuid();       // who runs qtv
    uid_t other = unprivileged;  // another owner

    explicit GameDirectory(Runner runner) {
        std::string pattern = (fs::temp_directory_path() / "qtv-files-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        base = pattern;
        game = base / "GAME";
        world = base / "WORLD";
        io = base / "io";
        for (const fs::path& d : {game, world, io, base / "tools"}) fs::create_directory(d);
        fs::permissions(base, fs::perms(0755));
        for (const char* tool : {"qtv", "qtv-command"})
            fs::copy_file(fs::path(QTV_BINARY_DIR) / "host" / tool, base / "tools" / tool);
        if (getuid() == root) {
            user = runner == Runner::root ? root : unprivileged;
            other = runner == Runner::root ? unprivileged : root;
        }
        own(game);
        file("QTV.DAT", original);
        file("QTV.SCR", closing_image);
        spill(world / "OUTSIDE.DAT", outside_bytes);
        fs::permissions(world / "OUTSIDE.DAT", fs::perms(0666));
    }
    ~GameDirectory() {
        std::error_code ignored;
        if (mounted) umount2(game.c_str(), MNT_DETACH);
        chmod(game.c_str(), 0755);
        fs::remove_all(base, ignored);
    }

    // GAME/ as a 64 KiB file system of its own, with its files, filled up
    // (root's filler beside them); false where no file system can be mounted.
    bool fill_disk() {
        std::map<std::string, std::string> files;
        for (auto& e : fs::directory_iterator(game)) files[e.path().filename()] = slurp(e.path());
        if (getuid() != root || mount("tmpfs", game.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
        mounted = true;
        own(game);
        for (auto& [name, bytes] : files) file(name, bytes);
        std::ofstream filler(game / "FILLER", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) filler.flush();
        return true;
    }
    bool mounted = false;

    void own(const fs::path& p, uid_t owner) const {
        if (getuid() == root && lchown(p.c_str(), owner, owner) != 0) std::abort();
    }
    void own(const fs::path& p) const { own(p, user); }
    fs::path file(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        fs::path p = game / name;
        spill(p, bytes);
        chmod(p.c_str(), mode);
        own(p);
        return p;
    }
    void link(const std::string& name, const std::string& target) const {
        fs::path p = game / name;
        fs::create_symlink(target, p);
        own(p);
    }
    void directory(const std::string& name) const {
        fs::create_directory(game / name);
        own(game / name);
    }
    // KLEP1, the game: a shell script run through the command processor.
    void game_does(const std::string& commands) const { file("KLEP1", "#!/bin/sh\n" + commands + "\n", 0755); }

    struct Result {
        int exit_code = -1;
        std::string page, errors;
    };
    // qtv in GAME/ with a key piped in, as `runner`, under the umask and
    // prlimit's limits (`limits`, empty for none).
    Result run(Runner runner, const std::string& umask, const std::string& limits = "") const {
        std::string as = runner == Runner::user && getuid() == root
                             ? "setpriv --reuid=" + std::to_string(unprivileged) +
                                   " --regid=" + std::to_string(unprivileged) + " --clear-groups -- "
                             : "";
        spill(io / "keys", " ");
        if (!limits.empty()) as = "prlimit " + limits + " -- " + as;
        // A run that hangs is ended, and fails the case.
        std::string command = "cd '" + game.string() + "' && env -i PATH=/usr/bin:/bin timeout 20 " + as +
                              "/bin/sh -c 'umask " + umask + "; exec \"$0\"' '" + (base / "tools" / "qtv").string() +
                              "' <'" + (io / "keys").string() + "' >'" + (io / "page").string() + "' 2>'" +
                              (io / "errors").string() + "'";
        int status = std::system(command.c_str());
        Result r;
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.page = slurp(io / "page");
        r.errors = slurp(io / "errors");
        return r;
    }
};

struct stat status_of(const fs::path& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st;
}

enum class Dat { rewritten, untouched, directory, fifo };

struct Outcome {
    bool finishes;  // the closing screen; else the missing-file screen
    Dat dat;
    bool temporary;  // a QTV.$$$ is there afterwards (one the run found and had to leave)
};

struct Situation {
    std::string name;
    std::function<void(GameDirectory&)> prepare;
    Outcome as_root, as_user;
    bool needs_other_owner = false;  // only root can give a file to someone else
    std::string umask = "022";
    // Further checks after the run, given the state before it.
    std::function<void(const GameDirectory&, const struct stat& before)> check = nullptr;
    std::string limits = "";  // prlimit's, for the run
    bool full_disk = false;   // GAME/ a full file system of its own
};

void PrintTo(const Situation& s, std::ostream* os) { *os << s.name; }

const Outcome rewrite{true, Dat::rewritten, false};
const Outcome refused{false, Dat::untouched, false};

// QTV.DAT is what it was: mode, owner, group and links.
void same_identity(const GameDirectory& g, const struct stat& before) {
    struct stat after = status_of(g.game / "QTV.DAT");
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
}

// An extended attribute of QTV.DAT, as it is after the run.
std::string attribute(const GameDirectory& g, const char* name) {
    char value[256];
    ssize_t n = getxattr((g.game / "QTV.DAT").c_str(), name, value, sizeof value);
    return n < 0 ? "(none)" : std::string(value, size_t(n));
}

// An access control list that lets the other owner write QTV.DAT too, in
// the kernel's form: version 2, then tag, permissions and id per entry.
std::string acl_granting(uid_t other) {
    std::string acl;
    auto add = [&acl](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) acl += char(value >> (8 * i));
    };
    add(2, 4);
    const uint32_t none = 0xFFFFFFFF;
    for (auto [tag, perm, id] : {std::tuple{0x01u, 6u, none},
                                 {0x02u, 6u, uint32_t(other)},
                                 {0x04u, 4u, none},
                                 {0x10u, 6u, none},
                                 {0x20u, 4u, none}}) {
        add(tag, 2);
        add(perm, 2);
        add(id, 4);
    }
    return acl;
}

const std::vector<Situation> situations = {
    {"PlainFile", [](GameDirectory&) {}, rewrite, rewrite, false, "022", same_identity},
    {"Mode600", [](GameDirectory& g) { chmod((g.game / "QTV.DAT").c_str(), 0600); }, rewrite, rewrite, false, "022",
     same_identity},
    {"Mode660", [](GameDirectory& g) { chmod((g.game / "QTV.DAT").c_str(), 0660); }, rewrite, rewrite, false, "022",
     same_identity},
    {"Mode444ReadOnly", [](GameDirectory& g) { chmod((g.game / "QTV.DAT").c_str(), 0444); }, refused, refused},
    {"Umask077KeepsTheModeForOthers", [](GameDirectory& g) { chmod((g.game / "QTV.DAT").c_str(), 0664); }, rewrite,
     rewrite, false, "077", same_identity},
    {"Umask222LeavesNoReadOnlyFile", [](GameDirectory&) {}, rewrite, rewrite, false, "222", same_identity},
    // Root may write another's file, and the owner stays; anyone else may not.
    {"AnotherOwner644", [](GameDirectory& g) { g.own(g.game / "QTV.DAT", g.other); }, rewrite, refused, true, "022",
     [](const GameDirectory& g, const struct stat& before) {
         if (g.user == root) same_identity(g, before);
     }},
    {"AnotherOwnerWritable666",
     [](GameDirectory& g) {
         g.own(g.game / "QTV.DAT", g.other);
         chmod((g.game / "QTV.DAT").c_str(), 0666);
     },
     rewrite, rewrite, true, "022", same_identity},
    {"HardLink", [](GameDirectory& g) { fs::create_hard_link(g.game / "QTV.DAT", g.game / "SAVED.DAT"); }, rewrite,
     rewrite, false, "022",
     [](const GameDirectory& g, const struct stat& before) {
         same_identity(g, before);
         EXPECT_EQ(slurp(g.game / "SAVED.DAT"), rewritten) << "both names are still one file";
     }},
    {"LinkToAFileInside",
     [](GameDirectory& g) {
         fs::rename(g.game / "QTV.DAT", g.game / "REAL.DAT");
         g.link("QTV.DAT", "REAL.DAT");
     },
     rewrite, rewrite, false, "022",
     [](const GameDirectory& g, const struct stat&) {
         EXPECT_TRUE(fs::is_symlink(g.game / "QTV.DAT")) << "QTV.DAT stays a link";
         EXPECT_EQ(slurp(g.game / "REAL.DAT"), rewritten);
     }},
    {"LinkToAFileOutside",
     [](GameDirectory& g) {
         fs::remove(g.game / "QTV.DAT");
         g.link("QTV.DAT", "../WORLD/OUTSIDE.DAT");
     },
     refused, refused, false, "022",
     [](const GameDirectory& g, const struct stat&) { EXPECT_TRUE(fs::is_symlink(g.game / "QTV.DAT")); }},
    {"TemporaryNameLinksOutside",
     [](GameDirectory& g) { g.link("QTV.$$$", "../WORLD/OUTSIDE.DAT"); },
     {true, Dat::rewritten, true},
     {true, Dat::rewritten, true},
     false,
     "022",
     [](const GameDirectory& g, const struct stat& before) {
         same_identity(g, before);
         EXPECT_TRUE(fs::is_symlink(g.game / "QTV.$$$")) << "the link is left as it was";
     }},
    {"TemporaryNameDanglesOutside",
     [](GameDirectory& g) { g.link("QTV.$$$", "../WORLD/NEW.DAT"); },
     {true, Dat::rewritten, true},
     {true, Dat::rewritten, true},
     false,
     "022",
     same_identity},
    {"ClosingScreenDanglesOutside",
     [](GameDirectory& g) {
         fs::remove(g.game / "QTV.SCR");
         g.link("QTV.SCR", "../WORLD/NEW.SCR");
     },
     {false, Dat::rewritten, false},
     {false, Dat::rewritten, false}},
    {"StaleTemporaryFile", [](GameDirectory& g) { g.file("QTV.$$$", "left by a run that was cut short"); }, rewrite,
     rewrite, false, "022", same_identity},
    {"StaleReadOnlyTemporaryFile",
     [](GameDirectory& g) { g.file("QTV.$$$", "read-only leftover", 0444); },
     {true, Dat::rewritten, true},
     {true, Dat::rewritten, true},
     false,
     "022",
     same_identity},
    {"StaleTemporaryDirectory",
     [](GameDirectory& g) { g.directory("QTV.$$$"); },
     {true, Dat::rewritten, true},
     {true, Dat::rewritten, true},
     false,
     "022",
     same_identity},
    {"DirectoryNotWritable", [](GameDirectory& g) { chmod(g.game.c_str(), 0555); }, rewrite, rewrite, false, "022",
     same_identity},
    {"GameReplacesQtvDatByADirectory",
     [](GameDirectory& g) { g.game_does("rm -f QTV.DAT && mkdir QTV.DAT"); },
     {false, Dat::directory, false},
     {false, Dat::directory, false}},
    {"GameRemovesQtvDat", [](GameDirectory& g) { g.game_does("rm -f QTV.DAT"); }, rewrite, rewrite},
    // What QTV.DAT keeps besides its bytes: set-ID bits (the mode is set
    // after the write, which would clear them), extended attributes and ACLs.
    {"Mode4755SetUserId", [](GameDirectory& g) { chmod((g.game / "QTV.DAT").c_str(), 04755); }, rewrite, rewrite, false,
     "022", same_identity},
    {"Mode2775SetGroupId", [](GameDirectory& g) { chmod((g.game / "QTV.DAT").c_str(), 02775); }, rewrite, rewrite,
     false, "022", same_identity},
    {"ExtendedAttribute", [](GameDirectory& g) { setxattr((g.game / "QTV.DAT").c_str(), "user.qtv", "kept", 4, 0); },
     rewrite, rewrite, false, "022",
     [](const GameDirectory& g, const struct stat& before) {
         same_identity(g, before);
         EXPECT_EQ(attribute(g, "user.qtv"), "kept");
     }},
    {"AccessControlList",
     [](GameDirectory& g) {
         std::string acl = acl_granting(g.other);
         ASSERT_EQ(setxattr((g.game / "QTV.DAT").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
     },
     rewrite, rewrite, false, "022",
     [](const GameDirectory& g, const struct stat& before) {
         same_identity(g, before);
         EXPECT_EQ(attribute(g, "system.posix_acl_access"), acl_granting(g.other)) << "the ACL went";
     }},
    // A FIFO is no file: its open must not wait for a writer.
    {"QtvDatIsAFifo",
     [](GameDirectory& g) {
         fs::remove(g.game / "QTV.DAT");
         mkfifo((g.game / "QTV.DAT").c_str(), 0666);
     },
     {false, Dat::fifo, false},
     {false, Dat::fifo, false}},
    {"GameReplacesQtvDatByAFifo",
     [](GameDirectory& g) { g.game_does("rm -f QTV.DAT && mkfifo QTV.DAT"); },
     {false, Dat::fifo, false},
     {false, Dat::fifo, false}},
    // No free block for QTV.$$$'s bytes: QTV.DAT takes them in its own.
    {"FullDisk", [](GameDirectory&) {}, rewrite, rewrite, false, "022", same_identity, "", true},
    // A rewrite in place that a file-size limit cuts short within the new
    // contents leaves the old ones: the limit lies between the old length
    // (212) and the new (256), so the bytes that fit are written and cut off.
    {"InPlaceRewriteCutShortByAFileSizeLimit",
     [](GameDirectory& g) {
         g.file("QTV.DAT", std::string(200, 'L') + "\r\n 0 \r\n 7 \r\n");
         chmod(g.game.c_str(), 0555);
     },
     refused, refused, false, "022", same_identity, "--fsize=230"},
};

class FileSituations : public testing::TestWithParam<std::tuple<Situation, Runner>> {};

TEST_P(FileSituations, EndWholeOrUntouchedAndNeverReachOutside) {
    const auto& [situation, runner] = GetParam();
    bool root_here = getuid() == root;
    if (runner == Runner::root && !root_here) GTEST_SKIP() << "the run as root needs root";
    if (runner == Runner::user && root_here && std::system("setpriv --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setpriv is missing: the run as an unprivileged user cannot be made";
    if (situation.needs_other_owner && !root_here) GTEST_SKIP() << "only root can give a file to another owner";

    GameDirectory g(runner);
    if (situation.full_disk && !g.fill_disk()) GTEST_SKIP() << "a full disk needs root, to mount a small tmpfs";
    situation.prepare(g);
    struct stat before = status_of(g.game / "QTV.DAT");
    std::string dat_before = fs::is_regular_file(g.game / "QTV.DAT") ? slurp(g.game / "QTV.DAT") : "";
    auto world_before = snapshot(g.world);
    GameDirectory::Result r = g.run(runner, situation.umask, situation.limits);
    const Outcome& expected = runner == Runner::root ? situation.as_root : situation.as_user;

    SCOPED_TRACE("as " + runner_name(runner) + "; qtv's errors: " + r.errors);
    EXPECT_EQ(r.exit_code, 0);
    bool missing_screen = r.page.find("A file necessary to run the program is missing.") != std::string::npos;
    bool closing = r.page.rfind("Done!", 0) == 0;
    EXPECT_EQ(closing, expected.finishes) << r.page;
    EXPECT_EQ(missing_screen, !expected.finishes) << r.page;
    switch (expected.dat) {
        case Dat::rewritten: EXPECT_EQ(slurp(g.game / "QTV.DAT"), rewritten); break;
        case Dat::untouched:
            EXPECT_EQ(slurp(g.game / "QTV.DAT"), dat_before);
            EXPECT_EQ(status_of(g.game / "QTV.DAT").st_ino, before.st_ino);
            EXPECT_EQ(status_of(g.game / "QTV.DAT").st_mode, before.st_mode);
            break;
        case Dat::directory: EXPECT_TRUE(fs::is_directory(g.game / "QTV.DAT")); break;
        case Dat::fifo: EXPECT_TRUE(fs::is_fifo(g.game / "QTV.DAT")); break;
    }
    EXPECT_EQ(fs::exists(fs::symlink_status(g.game / "QTV.$$$")), expected.temporary);
    EXPECT_EQ(snapshot(g.world), world_before) << "the world outside the game directory changed";
    if (situation.check) situation.check(g, before);
}

INSTANTIATE_TEST_SUITE_P(Table, FileSituations,
                         testing::Combine(testing::ValuesIn(situations), testing::Values(Runner::root, Runner::user)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) == Runner::root ? "AsRoot" : "AsUser");
                         });

}  // namespace
