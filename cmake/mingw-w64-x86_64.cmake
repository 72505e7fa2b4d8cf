# SPDX-License-Identifier: MIT
# Cross-builds Vantrel for 64-bit Windows with Debian's mingw-w64 (POSIX thread
# model, for std::thread):
#
#     cmake -S . -B build/windows --toolchain cmake/mingw-w64-x86_64.cmake
#
# Programs link the C and C++ runtimes statically, so they need no DLL beyond
# those Windows ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VANTREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VANTREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTREL_MINGW_TRIPLE}-windres)

# Headers and libraries come from the mingw-w64 tree and from the Windows
# builds of our dependencies (added to this list by the project); build tools
# such as nasm come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VANTREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
