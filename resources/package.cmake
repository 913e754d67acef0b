# The Debian package of the program: `scripts/package` builds the release preset
# and runs CPack's DEB generator on it. The version, the texts and the files are
# the project's own; only the shared-library dependencies are computed.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

set(VARNOLT_MAINTAINER "The Varnolt developers <developers@varnolt.example>")
execute_process(COMMAND env TZ=UTC LC_ALL=C date -R -d "${VARNOLT_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE VARNOLT_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# What Debian asks of every package beside its program: the copyright, a
# changelog and a manual page, the latter two compressed as dpkg expects.
set(debian ${CMAKE_CURRENT_LIST_DIR}/debian)
set(built ${PROJECT_BINARY_DIR}/debian)
configure_file(${debian}/changelog.in ${built}/changelog @ONLY)
configure_file(${debian}/varnolt.1.in ${built}/varnolt.1 @ONLY)
add_custom_command(OUTPUT ${built}/changelog.gz ${built}/varnolt.1.gz
    COMMAND gzip -9 -n -c ${built}/changelog > ${built}/changelog.gz
    COMMAND gzip -9 -n -c ${built}/varnolt.1 > ${built}/varnolt.1.gz
    DEPENDS ${built}/changelog ${built}/varnolt.1
    COMMENT "Compressing the changelog and the manual page")
add_custom_target(debian_documents ALL DEPENDS ${built}/changelog.gz ${built}/varnolt.1.gz)
install(FILES ${debian}/copyright ${built}/changelog.gz DESTINATION share/doc/varnolt)
install(FILES ${built}/varnolt.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnolt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VARNOLT_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# The first line is the summary; the rest, the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${VARNOLT_SUMMARY}\n${VARNOLT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library dependency names them: Qt's X11 platform
# plugin, and the metric-compatible face of the window's font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
# On a Wayland desktop Qt draws through its Wayland plugin, else through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
