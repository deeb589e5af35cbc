# Cross-building for 64-bit Windows with Debian's MinGW-w64 tool chain. The -posix compilers
# carry the POSIX thread model (std::thread, std::mutex), which Qt needs; the -win32 ones do not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VENDRISA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VENDRISA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VENDRISA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VENDRISA_MINGW}-windres)
set(CMAKE_AR ${VENDRISA_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VENDRISA_MINGW}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot and from the prefixes named in
# CMAKE_PREFIX_PATH (the cross-built Qt, Hunspell, libxlsxwriter); programs from the build machine.
# The prefixes come as roots too (VENDRISA_RADICI_WINDOWS, separated by ':'), so that CMake
# does not re-root them under the sysroot; the environment reaches every try_compile as well.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VENDRISA_MINGW})
if(DEFINED ENV{VENDRISA_RADICI_WINDOWS})
    string(REPLACE ":" ";" vendrisa_radici "$ENV{VENDRISA_RADICI_WINDOWS}")
    list(APPEND CMAKE_FIND_ROOT_PATH ${vendrisa_radici})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC warns at every friend function of Qt 6.4's headers that its redeclaration lacks
# dllimport (Qt's own MinGW build hits the same); the warning is on by default and says nothing
# about our code, which the Linux build checks with it.
set(CMAKE_CXX_FLAGS_INIT "-Wno-attributes")
