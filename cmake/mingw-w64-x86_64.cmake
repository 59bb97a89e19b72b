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

# 32-bit code computes in the SSE2 registers as 64-bit code does: the x87 unit's wider
# intermediates would round some results differently (900 x 0.6 truncated to 539,
# not 540), and the programs must behave alike on both. Every Windows since 8 needs SSE2.
if(KALIMO_WIN_ARCH STREQUAL "i686")
  set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
  set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
endif()

# One file per program: no runtime DLLs to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests and programs built here run under wine on the build host.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
