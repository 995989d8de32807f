// DOS names found in a real directory, case by case from the table that the
// web page's build is held to as well.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "dos_names/dos_names.h"
#include "virtual_pc_fixture.h"

namespace {

struct Case {
    std::string wanted, taken;
    std::vector<std::string> entries;
};

std::vector<Case> cases_of_the_table() {
    std::ifstream in(std::string(QTV_SOURCE_DIR) + "/dos_names/cases.tsv");
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Case c;
        std::getline(fields, c.wanted, '\t');
        std::getline(fields, c.taken, '\t');
        if (c.taken == "-") c.taken.clear();
        for (std::string entry; std::getline(fields, entry, '\t');) c.entries.push_back(entry);
        cases.push_back(c);
    }
    return cases;
}

TEST(DosNames, TheEntryTakenIsTheTablesInADirectoryAsInAList) {
    std::vector<Case> cases = cases_of_the_table();
    ASSERT_GE(cases.size(), 10u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted + " among " + std::to_string(c.entries.size()) + " entries, expected " + c.taken);
        EXPECT_EQ(dos_names::choose_entry(c.entries, c.wanted), c.taken);
        TemporaryDirectory directory;
        for (const auto& e : c.entries) write_file(e, e);
        int fd = open(".", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        dos_names::Found found = dos_names::find_entry(fd, c.wanted);
        EXPECT_EQ(found.error, 0);
        EXPECT_EQ(found.entry, c.taken);
        close(fd);
    }
}

}  // namespace
