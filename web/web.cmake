# The demo as the web page bundles it (build/web-demo): QTV.DAT, the DOS
# KLEP1.COM and the closing screen. The page's tests build their own pages
# from it, so they need nothing that make web alone makes.
set(qtv_web_demo_dir ${CMAKE_BINARY_DIR}/web-demo)
set(qtv_web_demo_files ${qtv_web_demo_dir}/QTV.DAT ${qtv_web_demo_dir}/KLEP1.COM ${qtv_web_demo_dir}/QTV.SCR)
add_custom_command(OUTPUT ${qtv_web_demo_files}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${qtv_web_demo_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${qtv_web_demo_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/demo/QTV.DAT ${CMAKE_BINARY_DIR}/demo-dos/KLEP1.COM
          ${qtv_web_demo_dir}
  COMMAND $<TARGET_FILE:qtv-screen> make ${CMAKE_SOURCE_DIR}/demo/closing-screen.txt ${qtv_web_demo_dir}/QTV.SCR
          --attr 1F
  DEPENDS ${CMAKE_SOURCE_DIR}/demo/QTV.DAT ${CMAKE_SOURCE_DIR}/demo/closing-screen.txt
          ${CMAKE_BINARY_DIR}/demo-dos/KLEP1.COM qtv_demo_dos qtv-screen
  VERBATIM)
add_custom_target(qtv_web_demo ALL DEPENDS ${qtv_web_demo_files})

# The code page's characters, for the page's reading of its screen.
add_executable(qtv-web-code-page web/code_page.cpp)
target_link_libraries(qtv-web-code-page PRIVATE qtv_pc_text)
set(qtv_web_code_page ${CMAKE_BINARY_DIR}/web-code-page.txt)
add_custom_command(OUTPUT ${qtv_web_code_page}
  COMMAND qtv-web-code-page > ${qtv_web_code_page}
  DEPENDS qtv-web-code-page)
add_custom_target(qtv_web_code_page ALL DEPENDS ${qtv_web_code_page})

# What the page reads the launcher's screens by, from the launcher's own code.
add_executable(qtv-web-launcher-facts web/launcher_facts.cpp)
target_link_libraries(qtv-web-launcher-facts PRIVATE qtv_screen)
# Works the virtual PC through its panel, as the host does.
target_compile_definitions(qtv-web-launcher-facts PRIVATE QTV_PANEL_ONLY)
set(qtv_web_launcher_facts ${CMAKE_BINARY_DIR}/web-launcher-facts.js)
add_custom_command(OUTPUT ${qtv_web_launcher_facts}
  COMMAND qtv-web-launcher-facts > ${qtv_web_launcher_facts}
  DEPENDS qtv-web-launcher-facts)
add_custom_target(qtv_web_launcher_facts ALL DEPENDS ${qtv_web_launcher_facts})

# The page's tests, run by node's test runner; the page itself in each browser.
if(QTV_NODE)
  add_test(NAME WebPage.Build COMMAND ${QTV_NODE} --test ${CMAKE_SOURCE_DIR}/web/test/build_test.mjs)
  add_test(NAME WebPage.Serve COMMAND ${QTV_NODE} --test ${CMAKE_SOURCE_DIR}/web/test/serve_test.mjs)
  add_test(NAME WebPage.DosNamesAsTheLauncherFindsThem
           COMMAND ${QTV_NODE} --test ${CMAKE_SOURCE_DIR}/web/test/dos_names_test.mjs)
  set(qtv_web_environment QTV_BINARY_DIR=${CMAKE_BINARY_DIR} QTV_NODE_MODULES=${QTV_NODE_MODULES})
  set_tests_properties(WebPage.Build WebPage.Serve PROPERTIES ENVIRONMENT "${qtv_web_environment}" TIMEOUT 120)
  # make dist's archives from two builds of this commit, byte for byte.
  add_test(NAME Dist.SameBytesOnEveryBuild COMMAND ${QTV_NODE} --test ${CMAKE_SOURCE_DIR}/tests/dist_test.mjs)
  set_tests_properties(Dist.SameBytesOnEveryBuild PROPERTIES ENVIRONMENT "${qtv_web_environment}" TIMEOUT 120)
  # The key mapping and the screen's spoken text need Node alone: quick.
  add_test(NAME WebPage.KeysAndText COMMAND ${QTV_NODE} --test ${CMAKE_SOURCE_DIR}/web/test/keys_test.mjs
           ${CMAKE_SOURCE_DIR}/web/test/screen_text_test.mjs)
  set_tests_properties(WebPage.KeysAndText PROPERTIES LABELS fast TIMEOUT 30)
  foreach(browser Chromium Firefox)
    string(TOLOWER ${browser} engine)
    add_test(NAME WebPage.RunIn${browser} COMMAND ${QTV_NODE} --test ${CMAKE_SOURCE_DIR}/web/test/page_test.mjs)
    # Keys, sizes, sound, the mouse and the screen read aloud, with a screenshot each.
    add_test(NAME WebPage.PlayIn${browser} COMMAND ${QTV_NODE} --test ${CMAKE_SOURCE_DIR}/web/test/play_test.mjs)
    set_tests_properties(WebPage.RunIn${browser} WebPage.PlayIn${browser} PROPERTIES
      ENVIRONMENT "${qtv_web_environment};QTV_BROWSER=${engine}" TIMEOUT 180 LABELS browser)
  endforeach()
else()
  # A missing Node.js fails the tests instead of leaving them out unseen.
  add_test(NAME WebPage.NodeInstalled
           COMMAND sh -c "echo 'Node.js is missing: install it with make deps (apt-get install nodejs npm)'; exit 1")
endif()
