# 32-bit Windows: built here and run under 32-bit Wine, which these machines run
# through user-mode emulation in an environment of the build tree's own, through
# the wrapper the project writes into its build tree.
set(MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
