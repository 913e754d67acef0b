# Joins the parts of the page's script into one file, written only when it
# changes.
#   cmake "-DPARTS=a.js;b.js" -DOUTPUT=page.js -P join.cmake
set(joined "")
foreach(part ${PARTS})
    file(READ ${part} text)
    string(APPEND joined "${text}")
endforeach()
file(WRITE ${OUTPUT}.new "${joined}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
