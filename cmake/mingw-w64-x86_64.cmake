# Cross-build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The programs are linked statically against the C and C++ runtimes and winpthread, so
# they run on a Windows with nothing installed. Tests run under Wine (scripts/wine.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_PREFIX})
# What Debian has no MinGW build of (Qt, SQLite, libxml2, libcurl) comes from the prefix that
# scripts/windows-prefix.sh makes from Debian's sources: -DQV_WINDOWS_PREFIX=<its path>.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QV_WINDOWS_PREFIX)
if(QV_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${QV_WINDOWS_PREFIX})
  # Its libraries are static, and their own CMake packages say how to link them so.
  set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)
endif()
# libcurl's gzip: Debian's static zlib for MinGW, not its DLL.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and gtest discovery run the programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine.sh)
