# Cross-compiles for 64-bit Windows on a Linux host with MinGW-w64, the
# posix-thread flavour of the compiler (as Debian's g++-mingw-w64-x86-64-posix
# installs it).
#
#   cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
#
# Only the target's own headers and libraries are searched for: the host's
# /usr/include on the path would mix Linux C library headers into a
# Windows build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(IPCONV_MINGW_TRIPLET x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${IPCONV_MINGW_TRIPLET}-gcc-posix ${IPCONV_MINGW_TRIPLET}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${IPCONV_MINGW_TRIPLET}-g++-posix ${IPCONV_MINGW_TRIPLET}-g++)
find_program(CMAKE_RC_COMPILER NAMES ${IPCONV_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${IPCONV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
