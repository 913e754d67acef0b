# Writes a script of the page without its comments and spaces, through the
# JavaScript optimizer that emscripten minifies its own output with:
#   cmake -DSOURCE=page.js -DOUTPUT=site/page.js -P minify_script.cmake
execute_process(
    COMMAND env NODE_PATH=/usr/share/nodejs /usr/bin/node /usr/share/emscripten/tools/acorn-optimizer.js
        ${SOURCE} minifyWhitespace
    OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result)
    file(REMOVE ${OUTPUT}.new)
    message(FATAL_ERROR "${SOURCE} could not be minified: ${errors}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
