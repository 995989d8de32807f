# The DOS target: the same core, compiled for real mode with the host g++ and
# linked by ld into flat .COM images under ${CMAKE_BINARY_DIR}/dos.
find_program(QTV_LD ld REQUIRED)
find_program(QTV_NM nm REQUIRED)
find_program(QTV_READELF readelf REQUIRED)
find_program(QTV_OBJCOPY objcopy REQUIRED)

set(qtv_dos_dir ${CMAKE_BINARY_DIR}/dos)
# 386 code in 16-bit segments. regparm, register struct returns and 4-byte
# stack alignment are for size; every DOS object is compiled alike. Compare
# chains are shorter than jump tables of 32-bit offsets.
set(qtv_dos_flags
    -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
    -fno-asynchronous-unwind-tables -fno-stack-protector -fomit-frame-pointer
    -mregparm=3 -freg-struct-return -mpreferred-stack-boundary=2
    -ffunction-sections -fdata-sections -fno-jump-tables -nostdlib -g0)
# Link-time optimisation across the core and the platform, for size: the
# small accessors inline where they are called. The objects carry real code
# as well, for the test programs' plain ld link and for nm.
set(qtv_dos_lto_flags -flto -ffat-lto-objects)

function(qtv_dos_objects name)
  add_library(${name} OBJECT ${ARGN})
  target_compile_options(${name} PRIVATE ${qtv_dos_flags})
endfunction()

function(qtv_dos_lto_objects name)
  qtv_dos_objects(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${qtv_dos_lto_flags})
endfunction()

include(${CMAKE_SOURCE_DIR}/core_sources.cmake)
file(GLOB qtv_dos_platform_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/pc/*.cpp)
# Outside LTO: program.cpp's assembly calls core handlers that LTO cannot see
# referenced, and runtime.cpp's memset and memcpy are called by code that
# LTO generates after it would have dropped them.
list(FILTER qtv_dos_platform_sources EXCLUDE REGEX "platform/pc/program\\.cpp$")
qtv_dos_lto_objects(qtv_dos_core ${qtv_core_sources})
qtv_dos_lto_objects(qtv_dos_platform ${qtv_dos_platform_sources})
qtv_dos_objects(qtv_dos_platform_plain ${CMAKE_SOURCE_DIR}/platform/pc/program.cpp ${CMAKE_SOURCE_DIR}/dos/runtime.cpp)
qtv_dos_objects(qtv_dos_start ${CMAKE_SOURCE_DIR}/dos/crt0.cpp)

# Links objects into ${qtv_dos_dir}/${output} with a linker script. ld drops
# unused sections only for ELF output, so the image is linked as ELF first.
function(qtv_dos_link output script)
  add_custom_command(OUTPUT ${qtv_dos_dir}/${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${qtv_dos_dir}
    COMMAND ${QTV_LD} -m elf_i386 --oformat elf32-i386 -T ${script} --gc-sections --no-warn-rwx-segments
            -Map ${qtv_dos_dir}/${output}.map -o ${qtv_dos_dir}/${output}.elf ${ARGN}
    COMMAND ${QTV_OBJCOPY} -O binary ${qtv_dos_dir}/${output}.elf ${qtv_dos_dir}/${output}
    DEPENDS ${ARGN} ${script}
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()

# The same through the compiler driver, which runs LTO before ld.
function(qtv_dos_link_lto output script)
  add_custom_command(OUTPUT ${qtv_dos_dir}/${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${qtv_dos_dir}
    COMMAND ${CMAKE_CXX_COMPILER} ${qtv_dos_flags} -flto -static -no-pie -Wl,--oformat,elf32-i386 -Wl,-T,${script}
            -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none
            -Wl,-Map,${qtv_dos_dir}/${output}.map -o ${qtv_dos_dir}/${output}.elf ${ARGN}
    COMMAND ${QTV_OBJCOPY} -O binary ${qtv_dos_dir}/${output}.elf ${qtv_dos_dir}/${output}
    DEPENDS ${ARGN} ${script}
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()

# The core keeps all its state in the data area: no globals of its own.
add_custom_command(OUTPUT ${qtv_dos_dir}/core-state.checked
  COMMAND sh ${CMAKE_SOURCE_DIR}/dos/check_core_state.sh ${QTV_READELF} $<TARGET_OBJECTS:qtv_dos_core>
  COMMAND ${CMAKE_COMMAND} -E make_directory ${qtv_dos_dir}
  COMMAND ${CMAKE_COMMAND} -E touch ${qtv_dos_dir}/core-state.checked
  DEPENDS $<TARGET_OBJECTS:qtv_dos_core> ${CMAKE_SOURCE_DIR}/dos/check_core_state.sh
  COMMAND_EXPAND_LISTS VERBATIM)

# The check against small fixtures: each kind of writable state fails it,
# read-only texts and tables pass.
foreach(fixture file_static anonymous_namespace function_local_static read_only)
  qtv_dos_lto_objects(qtv_core_state_${fixture} ${CMAKE_SOURCE_DIR}/tests/fixtures/core_state/${fixture}.cpp)
  add_test(NAME core_state_check.${fixture}
    COMMAND sh ${CMAKE_SOURCE_DIR}/dos/check_core_state.sh ${QTV_READELF}
            $<TARGET_OBJECTS:qtv_core_state_${fixture}>
    COMMAND_EXPAND_LISTS)
  if(NOT fixture STREQUAL read_only)
    set_tests_properties(core_state_check.${fixture} PROPERTIES PASS_REGULAR_EXPRESSION
      "keep state outside the data area:\n[^\n]*${fixture}[^\n]*\n\\.(bss|data)")
  endif()
endforeach()

qtv_dos_link_lto(QTV.COM ${CMAKE_SOURCE_DIR}/dos/qtv.ld
  $<TARGET_OBJECTS:qtv_dos_start> $<TARGET_OBJECTS:qtv_dos_core> $<TARGET_OBJECTS:qtv_dos_platform>
  $<TARGET_OBJECTS:qtv_dos_platform_plain>)
set(qtv_dos_outputs ${qtv_dos_dir}/QTV.COM ${qtv_dos_dir}/core-state.checked)

# The virtual PC's launcher image is QTV.COM's, from the link map.
set(qtv_generated_dir ${CMAKE_BINARY_DIR}/generated)
add_custom_command(OUTPUT ${qtv_generated_dir}/launcher_image.h
  COMMAND sh ${CMAKE_SOURCE_DIR}/dos/image_paragraphs.sh ${qtv_dos_dir}/QTV.COM.map
          ${qtv_generated_dir}/launcher_image.h
  DEPENDS ${qtv_dos_dir}/QTV.COM ${CMAKE_SOURCE_DIR}/dos/image_paragraphs.sh
  VERBATIM)
add_custom_target(qtv_launcher_image DEPENDS ${qtv_generated_dir}/launcher_image.h)
list(APPEND qtv_dos_outputs ${qtv_generated_dir}/launcher_image.h)
if(TARGET qtv_virtual)
  add_dependencies(qtv_virtual qtv_launcher_image)
  target_include_directories(qtv_virtual PUBLIC ${qtv_generated_dir})
endif()

# The DOS programs of the DOSBox tests and the benchmark.
file(GLOB qtv_dos_tool_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/dos/*.cpp)
list(FILTER qtv_dos_tool_sources EXCLUDE REGEX "tests/dos/tool_start\\.cpp$")
qtv_dos_objects(qtv_dos_tool_start ${CMAKE_SOURCE_DIR}/tests/dos/tool_start.cpp)
foreach(source ${qtv_dos_tool_sources})
  get_filename_component(name ${source} NAME_WE)
  string(TOUPPER ${name} program)
  qtv_dos_objects(qtv_dos_tool_${name} ${source})
  qtv_dos_link(${program}.COM ${CMAKE_SOURCE_DIR}/tests/dos/tool.ld
    $<TARGET_OBJECTS:qtv_dos_tool_start> $<TARGET_OBJECTS:qtv_dos_tool_${name}>
    $<TARGET_OBJECTS:qtv_dos_platform> $<TARGET_OBJECTS:qtv_dos_platform_plain>)
  list(APPEND qtv_dos_outputs ${qtv_dos_dir}/${program}.COM)
endforeach()

add_custom_target(qtv_dos ALL DEPENDS ${qtv_dos_outputs})

# The host tests: DOSBox runs, and the decoder of the divide-error entry.
if(TARGET qtv_tests)
  target_sources(qtv_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/pc/division_decode.cpp)
  target_compile_definitions(qtv_tests PRIVATE QTV_DOS_DIR="${qtv_dos_dir}")
  add_dependencies(qtv_tests qtv_dos)
endif()

# bench/dos_memory.cpp becomes bench_dos_memory through the bench glob.
if(TARGET bench_dos_memory)
  target_sources(bench_dos_memory PRIVATE ${CMAKE_SOURCE_DIR}/tests/dosbox_harness.cpp)
  target_compile_definitions(bench_dos_memory PRIVATE QTV_DOS_DIR="${qtv_dos_dir}")
  add_dependencies(bench_dos_memory qtv_dos)
endif()
