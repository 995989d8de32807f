# The core's source files, for every build of it: the host library
# (CMakeLists.txt), QTV.COM (dos/dos.cmake) and the fuzzers (fuzz/). A new
# core file is added here once.
set(qtv_core_sources
    console/display.cpp
    console/keyboard.cpp
    console/machine_memory.cpp
    console/text_console.cpp
    console/text_operations.cpp
    files/binary_reads.cpp
    files/error_trap.cpp
    files/file_rewrite.cpp
    files/file_table.cpp
    files/image_load.cpp
    files/text_items.cpp
    launcher/closing_screen.cpp
    launcher/failure_screens.cpp
    launcher/launch_sequence.cpp
    launcher/launch_state.cpp
    launcher/numlock.cpp
    launcher/title_screen.cpp
    lifecycle/error_report.cpp
    lifecycle/exit_path.cpp
    lifecycle/handlers.cpp
    lifecycle/run_program.cpp
    lifecycle/start_up.cpp
    memory/memory_areas.cpp)
list(TRANSFORM qtv_core_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
