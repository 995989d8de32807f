// Two launchers in one game directory, round after round, one of them killed
// at a random moment: QTV.DAT is never left empty, short or mixed, and the
// one that lives on finishes its run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int most_rounds = 3000;
constexpr auto time_budget = std::chrono::seconds(10);

const std::string first_line = "Player One";
const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 10, 0} +
                                  "D\x07o\x07n\x07"
                                  "e\x07!\x07";

std::string state_with_flag(int flag) {
    std::string text = first_line + "\r\n " + std::to_string(flag) + " \r\n 252 \r\n";
    return text + std::string(128 - text.size(), '\x1A');
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// qtv in dir with a key piped in and its page written to `page`.
pid_t start_launcher(const fs::path& dir, const fs::path& page) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (dir / ".." / "keys").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, page.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
    char* argv[] = {qtv.data(), nullptr};
    std::string comspec = "COMSPEC=/bin/true";
    char* envp[] = {comspec.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, qtv.c_str(), &actions, nullptr, argv, envp) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

TEST(TwoLaunchers, OneKilledAtRandomNeverLeaveQtvDatEmptyOrTorn) {
    std::string pattern = (fs::temp_directory_path() / "qtv-two-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path base = pattern, dir = base / "GAME";
    fs::create_directory(dir);
    std::ofstream(base / "keys") << " ";
    std::ofstream(dir / "QTV.DAT", std::ios::binary) << state_with_flag(0);
    std::ofstream(dir / "QTV.SCR", std::ios::binary) << closing_image;

    // How long one run takes here: the kills land anywhere in such a run.
    auto started = Clock::now();
    ASSERT_EQ(wait_for(start_launcher(dir, base / "page0")), 0);
    auto run_time = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    ASSERT_EQ(slurp(dir / "QTV.DAT"), state_with_flag(0));

    std::mt19937 random(12345);
    int rounds = 0, killed_midway = 0, flag_left_1 = 0, leftovers = 0, broken = 0, survivor_failed = 0;
    auto end = Clock::now() + time_budget;
    while (rounds < most_rounds && Clock::now() < end) {
        ++rounds;
        pid_t launcher[2] = {start_launcher(dir, base / "page0"), start_launcher(dir, base / "page1")};
        ASSERT_GT(launcher[0], 0);
        ASSERT_GT(launcher[1], 0);
        int victim = int(random() % 2);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (2 * run_time.count() + 1)));
        kill(launcher[victim], SIGKILL);
        int victim_status = wait_for(launcher[victim]);
        int survivor_status = wait_for(launcher[1 - victim]);
        killed_midway += WIFSIGNALED(victim_status);
        std::string page = slurp(base / ("page" + std::to_string(1 - victim)));
        if (survivor_status != 0 || page.rfind("Done!", 0) != 0) ++survivor_failed;

        std::string dat = slurp(dir / "QTV.DAT");
        if (dat == state_with_flag(1)) ++flag_left_1;
        else if (dat != state_with_flag(0)) {
            ++broken;
            ADD_FAILURE() << "round " << rounds << ": QTV.DAT holds " << dat.size()
                          << " bytes that are no launch state";
            std::ofstream(dir / "QTV.DAT", std::ios::binary) << state_with_flag(0);
        }
        leftovers += fs::exists(fs::symlink_status(dir / "QTV.$$$"));
    }
    std::printf(
        "two launchers: %d rounds (a run takes %lld us), %d killed midway, %d with flag 1 left, "
        "%d with a QTV.$$$ left, %d survivors that did not finish, %d empty or torn QTV.DAT\n",
        rounds, static_cast<long long>(run_time.count()), killed_midway, flag_left_1, leftovers, survivor_failed,
        broken);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(survivor_failed, 0);
    EXPECT_GT(killed_midway, 0) << "no kill came before a run's end: the rounds prove nothing";
    std::error_code ignored;
    fs::remove_all(base, ignored);
}

}  // namespace
