# The DOSBox-X tests: QTV.COM under the DOSBox-X backend of the npm package
# emulators (WebAssembly in Node.js), from the project's npm packages
# (web/npm.cmake); the tests themselves fetch nothing.
set(qtv_dosbox_x_source ${CMAKE_SOURCE_DIR}/tests/dosbox_x)
set(qtv_dosbox_x_script ${qtv_dosbox_x_source}/launcher_machines.js)
set(qtv_dosbox_x_programs ${CMAKE_BINARY_DIR}/dos)  # where the DOS build puts QTV.COM and the test programs
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qtv_dosbox_x_script})

if(NOT QTV_NODE OR NOT QTV_NPM)
  # Missing tools fail the tests instead of leaving them out unseen.
  add_test(NAME DosboxX.engine_installed
           COMMAND sh -c "echo 'Node.js or npm is missing: install them with make deps (apt-get install nodejs npm)'; exit 1")
  return()
endif()

execute_process(COMMAND ${QTV_NODE} ${qtv_dosbox_x_script} --list
                OUTPUT_VARIABLE qtv_dosbox_x_cases OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE qtv_dosbox_x_listed)
if(NOT qtv_dosbox_x_listed EQUAL 0 OR qtv_dosbox_x_cases STREQUAL "")
  message(FATAL_ERROR "${qtv_dosbox_x_script} --list failed")
endif()
string(REPLACE "\n" ";" qtv_dosbox_x_cases "${qtv_dosbox_x_cases}")
foreach(case ${qtv_dosbox_x_cases})
  add_test(NAME DosboxX.${case}
           COMMAND ${QTV_NODE} ${qtv_dosbox_x_script} --modules ${QTV_NODE_MODULES}
                   --dos ${qtv_dosbox_x_programs} ${case})
  set_tests_properties(DosboxX.${case} PROPERTIES TIMEOUT 150 LABELS dosbox_x)
endforeach()
