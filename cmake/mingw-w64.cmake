# Cross-compiling for 64-bit Windows with Debian's mingw-w64 toolchain (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MINGW_TRIPLE}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The libraries scripts/build-windows cross-builds are gathered in one prefix, given as
# VORNEX_WINDOWS_PREFIX: find_package, find_library and pkg-config look there as well, and
# pkg-config reads no .pc file of the build machine. try_compile reads this file again in the
# same process, so it gets the prefix too, or it would reset pkg-config's search.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORNEX_WINDOWS_PREFIX)
set(_vornex_pc_dirs /usr/${MINGW_TRIPLE}/lib/pkgconfig)
if(VORNEX_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${VORNEX_WINDOWS_PREFIX})
    list(PREPEND _vornex_pc_dirs ${VORNEX_WINDOWS_PREFIX}/lib/pkgconfig)
endif()
string(REPLACE ";" ":" _vornex_pc_dirs "${_vornex_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_vornex_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
