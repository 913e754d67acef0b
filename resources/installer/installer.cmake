# The Windows installer of this build's architecture, VARNOLT_MSI, made with
# wixl from the program, the read-me, the copyright and the main icon.
find_program(WIXL wixl)
if(NOT WIXL)
    message(FATAL_ERROR "wixl, which makes the Windows installer, is missing: scripts/bootstrap windows installs it")
endif()
set(files ${CMAKE_CURRENT_BINARY_DIR}/installer-files)
set(installer ${CMAKE_CURRENT_LIST_DIR})
add_custom_command(OUTPUT ${VARNOLT_MSI}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${files}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:varnolt> ${CMAKE_CURRENT_BINARY_DIR}/README.txt
        ${CMAKE_CURRENT_BINARY_DIR}/copyright.txt ${CMAKE_CURRENT_SOURCE_DIR}/mainicon.ico ${files}
    COMMAND ${installer}/make_msi.sh ${VARNOLT_MSI_ARCH} ${PROJECT_VERSION} ${files} ${VARNOLT_MSI}
    DEPENDS varnolt ${installer}/varnolt.wxs ${installer}/make_msi.sh ${CMAKE_CURRENT_BINARY_DIR}/README.txt
        ${CMAKE_CURRENT_BINARY_DIR}/copyright.txt ${CMAKE_CURRENT_SOURCE_DIR}/mainicon.ico
    COMMENT "Making the installer varnolt-${PROJECT_VERSION}-${VARNOLT_MSI_ARCH}.msi"
    VERBATIM)
add_custom_target(installer ALL DEPENDS ${VARNOLT_MSI})
