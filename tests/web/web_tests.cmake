# The browser's tests, driven by Debian's Python: in headless Chromium over the
# DevTools protocol, and the real page also in Firefox over WebDriver BiDi and
# in WebKitGTK over WebDriver. Included from tests/CMakeLists.txt, to which it
# gives the browser's side of the test programs: GoogleTest, the driver, and
# how a program is linked and run.
set(web_python /usr/bin/python3)
set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)

# The real page, served as scripts/serve serves it, used as an operator uses it.
add_test(NAME web_operator
    COMMAND ${web_python} ${web_dir}/operator_test.py ${PROJECT_BINARY_DIR}/site ${PROJECT_SOURCE_DIR}/resources)
set_tests_properties(web_operator PROPERTIES TIMEOUT 180)

# The real page in Debian's other browser, headless Firefox over its remote
# protocol: it opens, steps and runs at 1 ms.
add_test(NAME web_firefox COMMAND ${web_python} ${web_dir}/firefox_test.py ${PROJECT_BINARY_DIR}/site)
set_tests_properties(web_firefox PROPERTIES TIMEOUT 180)

# The real page in each engine Debian ships, Chromium, Firefox and WebKit: the
# sliders and lamps look as in Chromium, a click steps, and the operator's
# scenario holds in Firefox and WebKit.
add_test(NAME web_engines
    COMMAND ${web_python} ${web_dir}/engines_test.py ${PROJECT_BINARY_DIR}/site ${PROJECT_SOURCE_DIR}/resources)
set_tests_properties(web_engines PROPERTIES TIMEOUT 600)

# What the page shows around the window: that it starts, that it needs
# scripts, and the window scaled to a narrow screen, used by touch.
add_test(NAME web_screens COMMAND ${web_python} ${web_dir}/screens_test.py ${PROJECT_BINARY_DIR}/site)
set_tests_properties(web_screens PROPERTIES TIMEOUT 180)

# The real page in Chromium and Firefox as a screen reader finds it over AT-SPI,
# on a display and an accessibility bus of its own: a slider's new value told as
# the key moves it, nothing told at 1 ms that a reader speaks unasked, the
# readouts changed in place, and each name read once.
add_test(NAME web_screen_reader
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/accessibility_bus.sh ${CMAKE_CURRENT_SOURCE_DIR}/support/on_display.sh
            ${web_python} ${web_dir}/screen_reader_test.py ${PROJECT_BINARY_DIR}/site)
set_tests_properties(web_screen_reader PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The real page as Lighthouse and axe-core judge it, at the versions that
# tests/web/audit/package-lock.json pins, which the test installs with npm.
add_test(NAME web_audit COMMAND ${web_python} ${web_dir}/audit_test.py ${PROJECT_BINARY_DIR}/site ${PROJECT_BINARY_DIR})
set_tests_properties(web_audit PROPERTIES TIMEOUT 600)

# The site on a static host that sends no headers, with the server gone, as a
# new version, after a forced reload and from a file; and installable.
add_test(NAME web_hosting COMMAND ${web_python} ${web_dir}/hosting_test.py ${PROJECT_BINARY_DIR}/site)
set_tests_properties(web_hosting PROPERTIES TIMEOUT 180)

# Every test program runs in a worker of the test page (test_page.html), which
# gives it its arguments and settings and hands its output to the runner.
set(web_test_options "SHELL:--pre-js ${web_dir}/test_worker_pre.js" -sENVIRONMENT=worker -sFILESYSTEM=0)

# GoogleTest from Debian's sources, built with emscripten, without threads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The driver of the layer's and the window's tests blocks the worker while the
# page answers and the runner sends input, and handles what arrives meanwhile.
add_library(test_driver STATIC support/driver.cpp support/driver.h support/driver_web.cpp)
target_link_options(test_driver INTERFACE "SHELL:--js-library ${web_dir}/driver.js" -sALLOW_MEMORY_GROWTH=1)
set_property(TARGET test_driver APPEND PROPERTY INTERFACE_LINK_DEPENDS ${web_dir}/driver.js)

# Every test program is linked to run in the test page's worker.
function(varnolt_backend_test_program target)
    target_link_options(${target} PRIVATE -sEXIT_RUNTIME=1 ${web_test_options})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web_dir}/test_worker_pre.js)
endfunction()

# The page the test programs run in, beside them.
include(${PROJECT_SOURCE_DIR}/platform/src/web/page/scripts.cmake)
add_custom_target(web_test_page ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_dir}/test_page.html ${web_dir}/driver_page.js
        ${PROJECT_SOURCE_DIR}/platform/src/web/page.css
        /usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf ${CMAKE_CURRENT_BINARY_DIR}
    COMMAND ${CMAKE_COMMAND} "-DPARTS=${VARNOLT_PAGE_SCRIPTS}" -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/page.js
        -P ${PROJECT_SOURCE_DIR}/platform/src/web/page/join.cmake
    VERBATIM)

# One run of a test program in the page, with its arguments.
function(varnolt_backend_run name target)
    add_test(NAME ${name}
        COMMAND ${web_python} ${web_dir}/run_test.py ${CMAKE_CURRENT_BINARY_DIR} ${target} ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

# A GoogleTest program, one run of all its tests.
function(varnolt_backend_gtest target)
    varnolt_backend_run(${target} ${target} --gtest_color=no)
endfunction()

set(VARNOLT_OPERATOR_EVENTS 2000)
