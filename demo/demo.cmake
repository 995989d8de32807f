# The demo game's KLEP1.COM, built like the DOS test programs, into
# ${CMAKE_BINARY_DIR}/demo-dos (build/dos has the tests' stand-in of that name).
set(qtv_demo_dos_dir ${CMAKE_BINARY_DIR}/demo-dos)
qtv_dos_objects(qtv_demo_klep1 ${CMAKE_SOURCE_DIR}/demo/klep1.cpp)
set(qtv_demo_klep1_objects $<TARGET_OBJECTS:qtv_dos_tool_start> $<TARGET_OBJECTS:qtv_demo_klep1>
    $<TARGET_OBJECTS:qtv_dos_platform> $<TARGET_OBJECTS:qtv_dos_platform_plain>)
add_custom_command(OUTPUT ${qtv_demo_dos_dir}/KLEP1.COM
  COMMAND ${CMAKE_COMMAND} -E make_directory ${qtv_demo_dos_dir}
  COMMAND ${QTV_LD} -m elf_i386 --oformat elf32-i386 -T ${CMAKE_SOURCE_DIR}/tests/dos/tool.ld --gc-sections
          --no-warn-rwx-segments -o ${qtv_demo_dos_dir}/KLEP1.COM.elf ${qtv_demo_klep1_objects}
  COMMAND ${QTV_OBJCOPY} -O binary ${qtv_demo_dos_dir}/KLEP1.COM.elf ${qtv_demo_dos_dir}/KLEP1.COM
  DEPENDS ${qtv_demo_klep1_objects} ${CMAKE_SOURCE_DIR}/tests/dos/tool.ld
  COMMAND_EXPAND_LISTS VERBATIM)
add_custom_target(qtv_demo_dos ALL DEPENDS ${qtv_demo_dos_dir}/KLEP1.COM)
