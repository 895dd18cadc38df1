# Cross-compiles for 64-bit Windows with MinGW-w64 (the POSIX-threads
# variant of the compilers):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VANTELLE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VANTELLE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTELLE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTELLE_MINGW_PREFIX}-windres)

# Look for libraries and headers of the target only, programs of the build
# machine only.
set(CMAKE_FIND_ROOT_PATH /usr/${VANTELLE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime (libgcc, libstdc++, winpthread) goes into the .exe, so that it
# runs without any DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under Wine when it is there.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VANTELLE_WINE NAMES wine wine64)
  if(VANTELLE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTELLE_WINE})
  endif()
endif()
