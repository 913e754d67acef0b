# Writes a script or style sheet of the page without its comments and spaces:
# a script through the JavaScript optimizer that emscripten minifies its own
# output with, a style sheet through clean-css.
#   cmake -DSOURCE=build/page.js -DOUTPUT=site/page.js -P minify.cmake
if(SOURCE MATCHES "\\.css$")
    set(minifier /usr/bin/cleancss -O1 ${SOURCE})
else()
    set(minifier /usr/bin/node /usr/share/emscripten/tools/acorn-optimizer.js ${SOURCE} minifyWhitespace)
endif()
execute_process(
    COMMAND env NODE_PATH=/usr/share/nodejs ${minifier}
    OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result)
    file(REMOVE ${OUTPUT}.new)
    message(FATAL_ERROR "${SOURCE} could not be minified: ${errors}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
