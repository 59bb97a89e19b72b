# Cross build for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64-posix).
# The -posix compilers: the default thread model of this GCC has no std::thread or
# std::mutex. Set KALIMO_WIN_ARCH=i686 for 32-bit Windows.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT KALIMO_WIN_ARCH)
  set(KALIMO_WIN_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${KALIMO_WIN_ARCH})
set(KALIMO_WIN_TRIPLET ${KALIMO_WIN_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${KALIMO_WIN_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KALIMO_WIN_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KALIMO_WIN_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KALIMO_WIN_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file per program: no runtime DLLs to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests and programs built here run under wine on the build host.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
