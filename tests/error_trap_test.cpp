// The error trap: the error state, the mapping of DOS errors, the trap
// targets and the default report with its keys.
#include <ostream>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "files/text_items.h"
#include "files_fixture.h"
#include "lifecycle/error_report.h"
#include "platform/dos_errors.h"
#include "platform/program.h"

namespace {

std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

class ErrorTrap : public FileServices {
protected:
    ErrorTrap() {
        read_display_state();
        set_screen_mode(11);
        reset_error_trap(default_error_report);  // the default report, as at start-up
    }
    void record(uint8_t file, uint8_t code) {
        error_state().current_file = file;
        set_error(code);
    }
    const virtual_pc::TestMachine& m() const { return pc.m; }
};

TEST_F(ErrorTrap, EveryCodeHasItsWords) {
    const char* words[] = {"No",
                           "End of File",
                           "Disk Full",
                           "File Not Found",
                           "File Not Open",
                           "Bad File Name",
                           "Bad File Number",
                           "Write Only",
                           "Read Only",
                           "Position",
                           "Disk",
                           "Path",
                           "Memory Allocation",
                           "Denied Access",
                           "File Already Open",
                           "DOS File Limit",
                           "Cannot Create LOCK",
                           "Fatal Network (R/W/UNLOCK)"};
    for (uint8_t code = 0; code <= 17; ++code) {
        Text t = error_words(code);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 1), t[0]), words[code]) << int(code);
    }
}

TEST_F(ErrorTrap, SetErrorRecordsTheCurrentFile) {
    record(3, error_disk_full);
    EXPECT_TRUE(error_pending());
    EXPECT_EQ(error().code, error_disk_full);
    EXPECT_EQ(error().file, 3);
}

TEST_F(ErrorTrap, DosErrorsAreMappedToCodes) {
    struct {
        uint16_t dos_error;
        uint8_t code;
    } cases[] = {{dos_error_file_not_found, error_file_not_found},
                 {dos_error_path_not_found, error_path},
                 {dos_error_too_many_open_files, error_dos_file_limit},
                 {dos_error_access_denied, error_denied_access},
                 {dos_error_invalid_handle, error_bad_file_name},
                 {dos_error_invalid_format, error_bad_file_name},
                 {dos_error_invalid_function, error_disk},
                 {dos_error_general_failure, error_disk},
                 {dos_error_sharing_violation, error_disk}};  // any other number
    for (auto c : cases) {
        clear_error();
        error_state().current_file = 2;
        record_platform_error(c.dos_error);
        EXPECT_EQ(error().code, c.code) << c.dos_error;
        EXPECT_EQ(error().file, 2) << c.dos_error;
    }
}

TEST_F(ErrorTrap, AnInvalidAccessCodeRecordsNothingAndForgetsTheFile) {
    error_state().current_file = 2;
    record_platform_error(dos_error_invalid_access_code);
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(error_state().current_file, 0);
}

TEST_F(ErrorTrap, CheckErrorWithNothingPendingChangesNothing) {
    std::string row = row_text(m(), 0);
    size_t calls = m().test.calls().size();
    check_error();
    EXPECT_EQ(m().test.calls().size(), calls);
    EXPECT_EQ(row_text(m(), 0), row);
    EXPECT_FALSE(error_pending());
}

int handler_calls = 0;
void count_handler_call() { ++handler_calls; }

TEST_F(ErrorTrap, ARegisteredHandlerTakesOverAndLeavesTheErrorPending) {
    handler_calls = 0;
    set_error_trap(count_handler_call);
    record(1, error_end_of_file);
    check_error();
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(error().code, error_end_of_file);
    EXPECT_EQ(error().file, 1);
}

TEST_F(ErrorTrap, IgnoreReturnsWithTheErrorPending) {
    ignore_errors();
    record(2, error_read_only);
    size_t calls = m().test.calls().size();
    check_error();
    EXPECT_EQ(m().test.calls().size(), calls);
    EXPECT_EQ(error().code, error_read_only);
}

TEST_F(ErrorTrap, ResetClearsTheErrorAndPointsAtTheDefaultReport) {
    set_error_trap(count_handler_call);
    record(1, error_disk);
    reset_error_trap(default_error_report);
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(error().target, TrapTarget::default_report);
    EXPECT_EQ(error().handler, &default_error_report);
}

struct ReportCase {
    uint8_t file;
    uint8_t code;
    std::string line;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.line; }

class Reports : public ErrorTrap, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(Reports, NameTheErrorAndAskWhetherToGoOn) {
    move_cursor(4, 0);
    record(GetParam().file, GetParam().code);
    pc.type("c");
    check_error();
    EXPECT_EQ(row_text(m(), 4), padded(GetParam().line));
    EXPECT_EQ(row_text(m(), 5), padded("(C)ontinue or (S)top?"));
    EXPECT_EQ(m().cell_attribute(4, 0), 0x07);
    EXPECT_EQ(state_of(m()).video.cursor_row[0], 6);
    EXPECT_EQ(state_of(m()).video.cursor_column[0], 0);
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(error().file, 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, Reports,
                         ::testing::Values(ReportCase{1, error_file_not_found, "File Not Found Error in File #001"},
                                           ReportCase{0, error_end_of_file, "End of File Error"},
                                           ReportCase{4, error_fatal_network,
                                                      "Fatal Network (R/W/UNLOCK) Error in File #004"},
                                           ReportCase{2, error_disk, "Disk Error in File #002"}));

TEST_F(ErrorTrap, TheReportWaitsForCOrSAndPassesOverOtherKeys) {
    // An extended key's second byte is read with it: here the scan code of Del, 'S'.
    pc.type(std::string("xq\0Sc", 5));
    pc.type("s");
    record(1, error_disk);
    check_error();
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(state_of(pc.m).keys.size(), 1u) << "the key after C is left for later";
}

TEST_F(ErrorTrap, TheReportGoesToTheScreenWhileAFileTakesOutput) {
    open(2, "OUT.DAT", FileMode::output);
    file_table().output_destination = 2;
    record(2, error_disk_full);
    pc.type("C");
    check_error();
    EXPECT_EQ(row_text(m(), 0), padded("Disk Full Error in File #002"));
    EXPECT_EQ(file_table().output_destination, 2);
    file_table().output_destination = 0;
    close_file(2);
    EXPECT_EQ(read_file("OUT.DAT"), "");
}

TEST_F(ErrorTrap, AfterContinueTheNextOperationRunsNormally) {
    write_file("HERE.DAT", "ok\r\n");
    pc.type("c");
    open(1, "MISSING.DAT", FileMode::input);
    check_error();
    EXPECT_FALSE(error_pending());
    open(1, "HERE.DAT", FileMode::input);
    TextValue item;
    read_item(1, item.bytes);
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(item.str(), "ok");
}

bool went_on = false;

TEST_F(ErrorTrap, StopEndsTheProgramClosingTheFiles) {
    went_on = false;
    open(1, "OUT.DAT", FileMode::output);
    TextValue item("kept");
    write_item(1, item.bytes);
    pc.type("S");
    program_run_saving_stack([] {
        error_state().current_file = 1;
        set_error(error_disk);
        check_error();
        went_on = true;
    });
    EXPECT_FALSE(went_on);
    EXPECT_EQ(read_file("OUT.DAT"), "kept\r\n" + std::string(122, '\x1A'));
    EXPECT_EQ(slot(1).flags & flag_open, 0);
    EXPECT_EQ(error().target, TrapTarget::ignore);
}

}  // namespace
