# The project's npm packages, pinned by web/package-lock.json: npm ci puts them
# in the build tree (build/npm/node_modules), running none of their install
# scripts, only for the web page and the tests (make web, make test): a plain
# make builds the programs without npm. Nothing is fetched when the tests run.
find_program(QTV_NODE node)
find_program(QTV_NPM npm)
set(QTV_NPM_DIR ${CMAKE_BINARY_DIR}/npm)
set(QTV_NODE_MODULES ${QTV_NPM_DIR}/node_modules)

if(QTV_NODE AND QTV_NPM)
  set(qtv_npm_installed ${QTV_NPM_DIR}/installed.stamp)
  add_custom_command(OUTPUT ${qtv_npm_installed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QTV_NPM_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/package.json ${CMAKE_SOURCE_DIR}/web/package-lock.json
            ${QTV_NPM_DIR}
    COMMAND ${QTV_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${qtv_npm_installed}
    WORKING_DIRECTORY ${QTV_NPM_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/package.json ${CMAKE_SOURCE_DIR}/web/package-lock.json
    COMMENT "npm ci: the project's npm packages, into the build tree"
    VERBATIM)
  add_custom_target(qtv_npm_modules DEPENDS ${qtv_npm_installed})
  # The default build runs no npm, and the check would see it if it did.
  if(CMAKE_GENERATOR STREQUAL "Ninja")
    add_test(NAME Build.PlainMakeRunsNoNpm
             COMMAND sh -c "ninja -C \"$0\" -t commands qtv_npm_modules | grep -q 'npm ci' || exit 1; ! ninja -C \"$0\" -t commands all | grep -n 'npm ci'"
                     ${CMAKE_BINARY_DIR})
  endif()
endif()
