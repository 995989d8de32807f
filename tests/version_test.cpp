// One version, read from VERSION, in every program's --version, every manual
// page and the changelog's newest release, each with the licence beside it.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>

#include "tests/shell_command.h"

namespace {

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string the_version() {
    std::string text = read_text(std::filesystem::path(QTV_SOURCE_DIR) / "VERSION");
    return text.substr(0, text.find('\n'));
}

TEST(Version, IsOneOfThreeNumbers) {
    EXPECT_TRUE(std::regex_match(the_version(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << the_version();
}

TEST(Version, EveryProgramPrintsItWithTheLicence) {
    const std::string first_line_end = " " + the_version() + "\n";
    for (const char* program : {"qtv", "qtv-screen", "qtv-command"})
        for (const char* option : {"--version", "-V"}) {
            ShellResult r =
                shell(std::string("'") + QTV_BINARY_DIR + "/host/" + program + "' " + option + " </dev/null");
            EXPECT_EQ(r.exit_code, 0) << program << " " << option;
            EXPECT_EQ(r.errors, "") << program << " " << option;
            EXPECT_EQ(r.output.rfind(program + first_line_end, 0), 0u) << program << " " << option << ":\n" << r.output;
            EXPECT_NE(r.output.find("GNU GPL version 2 or later"), std::string::npos) << program << ":\n" << r.output;
        }
}

TEST(Version, EveryManualPageNamesItAndTheLicenceBeforeSeeAlso) {
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QTV_BINARY_DIR) / "man")) {
        if (entry.path().extension() != ".1") continue;
        ++pages;
        std::string page = read_text(entry.path());
        std::string name = entry.path().stem().string();
        std::string roff_name = std::regex_replace(name, std::regex("-"), "\\-");
        std::string header = page.substr(0, page.find('\n'));
        EXPECT_NE(header.find("\"" + roff_name + " " + the_version() + "\""), std::string::npos) << header;
        size_t licence = page.find(".SH LICENSE\n");
        ASSERT_NE(licence, std::string::npos) << name;
        EXPECT_NE(page.find("version 2 of the License, or (at your option)", licence), std::string::npos) << name;
        size_t see_also = page.find(".SH SEE ALSO");
        if (see_also != std::string::npos) {
            EXPECT_LT(licence, see_also) << name;
        }
    }
    EXPECT_GE(pages, 2);
}

TEST(Version, IsTheChangelogsNewestRelease) {
    std::string changelog = read_text(std::filesystem::path(QTV_SOURCE_DIR) / "CHANGELOG.md");
    std::smatch release;
    ASSERT_TRUE(std::regex_search(changelog, release, std::regex("\n## \\[([0-9][^\\]]*)\\]")));
    EXPECT_EQ(release[1].str(), the_version());
}

}  // namespace
