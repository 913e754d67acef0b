# The browser's tests, driven by Debian's Python: in headless Chromium over the
# DevTools protocol, and the real page also in Firefox over WebDriver BiDi and
# in WebKitGTK over WebDriver. Included from tests/CMakeLists.txt.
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

# The controller's arithmetic, as the browser's WebAssembly computes it.
add_executable(regulation_test regulation/regulation_test.cpp)
target_link_libraries(regulation_test PRIVATE regulation GTest::gtest_main)
target_link_options(regulation_test PRIVATE -sEXIT_RUNTIME=1 ${web_test_options})
set_property(TARGET regulation_test APPEND PROPERTY LINK_DEPENDS ${web_dir}/test_worker_pre.js)
varnolt_warnings(regulation_test)

# The bitmap file reader, as the browser's WebAssembly runs it.
add_executable(bitmap_file_test platform/bitmap_file_test.cpp)
target_link_libraries(bitmap_file_test PRIVATE bitmap_file GTest::gtest_main)
target_link_options(bitmap_file_test PRIVATE -sEXIT_RUNTIME=1 ${web_test_options})
set_property(TARGET bitmap_file_test APPEND PROPERTY LINK_DEPENDS ${web_dir}/test_worker_pre.js)
varnolt_warnings(bitmap_file_test)

# The layer's and the window's tests from the same sources as on the other
# backends. Their driver blocks the worker while the page answers and the
# runner sends input, and handles what arrives meanwhile.
add_library(test_driver STATIC support/driver.cpp support/driver.h support/driver_web.cpp)
target_include_directories(test_driver PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(test_driver PUBLIC platform GTest::gtest)
target_link_options(test_driver INTERFACE "SHELL:--js-library ${web_dir}/driver.js"
    -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 ${web_test_options})
set_property(TARGET test_driver APPEND PROPERTY INTERFACE_LINK_DEPENDS ${web_dir}/driver.js
    ${web_dir}/test_worker_pre.js)
varnolt_warnings(test_driver)
add_library(test_main OBJECT support/test_main.cpp)
target_link_libraries(test_main PUBLIC test_driver)

# The page the test programs run in, beside them.
include(${PROJECT_SOURCE_DIR}/platform/src/web/page/scripts.cmake)
add_custom_target(web_test_page ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_dir}/test_page.html ${web_dir}/driver_page.js
        ${PROJECT_SOURCE_DIR}/platform/src/web/page.css
        /usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf ${CMAKE_CURRENT_BINARY_DIR}
    COMMAND ${CMAKE_COMMAND} "-DPARTS=${VARNOLT_PAGE_SCRIPTS}" -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/page.js
        -P ${PROJECT_SOURCE_DIR}/platform/src/web/page/join.cmake
    VERBATIM)

function(varnolt_web_test name target)
    add_test(NAME ${name}
        COMMAND ${web_python} ${web_dir}/run_test.py ${CMAKE_CURRENT_BINARY_DIR} ${target} ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

varnolt_web_test(regulation_test regulation_test --gtest_color=no)
varnolt_web_test(bitmap_file_test bitmap_file_test --gtest_color=no)
foreach(source platform/platform_test.cpp window/window_test.cpp)
    get_filename_component(target ${source} NAME_WE)
    add_executable(${target} ${source} window/window_fixture.h $<TARGET_OBJECTS:test_main>)
    target_link_libraries(${target} PRIVATE window test_driver)
    varnolt_warnings(${target})
    varnolt_web_test(${target} ${target} --gtest_color=no)
endforeach()

# The random operator's seeded run, as on the other builds.
add_executable(random_operator_test window/random_operator_test.cpp $<TARGET_OBJECTS:test_main>)
target_link_libraries(random_operator_test PRIVATE window test_driver)
varnolt_warnings(random_operator_test)
varnolt_web_test(random_operator random_operator_test --gtest_color=no)
set_tests_properties(random_operator PROPERTIES
    ENVIRONMENT "VARNOLT_OPERATOR_SEED=20261217;VARNOLT_OPERATOR_EVENTS=2000")

add_executable(startup_test app/startup_test.cpp)
target_link_libraries(startup_test PRIVATE startup test_driver)
varnolt_warnings(startup_test)
foreach(mode normal exception foreign)
    varnolt_web_test(startup_${mode} startup_test ${mode})
endforeach()
