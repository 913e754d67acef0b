# The parts of the page's script, in the order they are joined into page.js.
set(VARNOLT_PAGE_SCRIPTS page.js wire.js frames.js elements.js track_bar.js keys.js report.js)
list(TRANSFORM VARNOLT_PAGE_SCRIPTS PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
