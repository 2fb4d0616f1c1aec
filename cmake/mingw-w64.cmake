# What both Windows cross builds share, with Debian's mingw-w64; the architecture's toolchain
# file (mingw-w64-x86_64.cmake, mingw-w64-i686.cmake) sets CMAKE_SYSTEM_PROCESSOR and
# mingw_triplet, then includes this. The posix-threads compilers are named outright: the
# win32-threads ones lack std::thread and std::mutex, and the unsuffixed names follow whichever
# variant the system points them at.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in, so the programs and DLLs need only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Tests run the built programs through Wine (a 32-bit build's only where the machine can run
# 32-bit Windows programs).
find_program(VORLIX_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLIX_WINE})
