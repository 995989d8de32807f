# The DOSBox-X tests: QTV.COM under the DOSBox-X backend of the npm package
# emulators (WebAssembly in Node.js). npm ci installs the pinned package into
# the build tree when it is built; the tests themselves fetch nothing.
find_program(QTV_NODE node)
find_program(QTV_NPM npm)

set(qtv_dosbox_x_source ${CMAKE_SOURCE_DIR}/tests/dosbox_x)
set(qtv_dosbox_x_dir ${CMAKE_BINARY_DIR}/dosbox_x)
set(qtv_dosbox_x_script ${qtv_dosbox_x_source}/launcher_machines.js)
set(qtv_dosbox_x_programs ${CMAKE_BINARY_DIR}/dos)  # where the DOS build puts QTV.COM and the test programs
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qtv_dosbox_x_script})

if(NOT QTV_NODE OR NOT QTV_NPM)
  # Missing tools fail the tests instead of leaving them out unseen.
  add_test(NAME DosboxX.engine_installed
           COMMAND sh -c "echo 'Node.js or npm is missing: install them with make deps (apt-get install nodejs npm)'; exit 1")
  return()
endif()

set(qtv_dosbox_x_installed ${qtv_dosbox_x_dir}/installed.stamp)
add_custom_command(OUTPUT ${qtv_dosbox_x_installed}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${qtv_dosbox_x_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${qtv_dosbox_x_source}/package.json ${qtv_dosbox_x_source}/package-lock.json
          ${qtv_dosbox_x_dir}
  COMMAND ${QTV_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${qtv_dosbox_x_installed}
  WORKING_DIRECTORY ${qtv_dosbox_x_dir}
  DEPENDS ${qtv_dosbox_x_source}/package.json ${qtv_dosbox_x_source}/package-lock.json
  COMMENT "npm ci: the DOSBox-X engine for the tests"
  VERBATIM)
add_custom_target(qtv_dosbox_x_engine ALL DEPENDS ${qtv_dosbox_x_installed})

execute_process(COMMAND ${QTV_NODE} ${qtv_dosbox_x_script} --list
                OUTPUT_VARIABLE qtv_dosbox_x_cases OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE qtv_dosbox_x_listed)
if(NOT qtv_dosbox_x_listed EQUAL 0 OR qtv_dosbox_x_cases STREQUAL "")
  message(FATAL_ERROR "${qtv_dosbox_x_script} --list failed")
endif()
string(REPLACE "\n" ";" qtv_dosbox_x_cases "${qtv_dosbox_x_cases}")
foreach(case ${qtv_dosbox_x_cases})
  add_test(NAME DosboxX.${case}
           COMMAND ${QTV_NODE} ${qtv_dosbox_x_script} --modules ${qtv_dosbox_x_dir}/node_modules
                   --dos ${qtv_dosbox_x_programs} ${case})
  set_tests_properties(DosboxX.${case} PROPERTIES TIMEOUT 150 LABELS dosbox_x)
endforeach()
