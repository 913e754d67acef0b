# The browser: Debian's emscripten, whose JavaScript tools find Debian's Node
# modules (acorn) only through NODE_PATH, set for every compile and link.
# Debian's cache of prebuilt system libraries is used as it is.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CROSSCOMPILING_EMULATOR "")
# The layer's reports catch what handlers throw: C++ exceptions are on, as
# WebAssembly's own, which need no call out to JavaScript around each call
# that may throw.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
