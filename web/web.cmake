# The web page's tests, run by node's test runner; make web builds what they
# use first (build/web-demo, build/dos/QTV.COM, the engine in web/node_modules).
find_program(QTV_NODE node)
if(QTV_NODE)
  add_test(NAME WebPage.Build COMMAND ${QTV_NODE} --test ${CMAKE_SOURCE_DIR}/web/test/build_test.mjs)
  add_test(NAME WebPage.Serve COMMAND ${QTV_NODE} --test ${CMAKE_SOURCE_DIR}/web/test/serve_test.mjs)
  add_test(NAME WebPage.RunInChromium COMMAND ${QTV_NODE} --test ${CMAKE_SOURCE_DIR}/web/test/page_test.mjs)
  set_tests_properties(WebPage.Build WebPage.Serve WebPage.RunInChromium PROPERTIES
    ENVIRONMENT QTV_BINARY_DIR=${CMAKE_BINARY_DIR} TIMEOUT 120)
else()
  # A missing Node.js fails the tests instead of leaving them out unseen.
  add_test(NAME WebPage.NodeInstalled
           COMMAND sh -c "echo 'Node.js is missing: install it with make deps (apt-get install nodejs npm)'; exit 1")
endif()
