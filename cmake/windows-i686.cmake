# 32-bit Windows: built here and checked as files; these machines cannot run
# 32-bit code.
set(MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
