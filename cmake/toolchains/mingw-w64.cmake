# Cross build of the Windows host with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix).
#
#   cmake -S . -B build/default-mingw -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake \
#     -DKDS_WITH_QT=OFF -DKDS_BUILD_TESTS=OFF -DKDS_BUILD_BENCH=OFF \
#     -DKDS_WINE_DRIVER=ON -DKDS_APP_ICON=<the icon the native build drew>
#
# The normal Linux build does this by itself (cmake/KdsWine.cmake) and runs the
# result under wine as the ctest label `wine`. Without Qt the cross build makes
# TembraKDS.exe over the stub engine: it proves the host compiles, links and runs
# against the real Win32 calls, not a shippable program.
#
# The Windows build for real, on a Windows machine with Qt 6.4 for Windows (MSVC
# 2019 or later, or Qt's own mingw kit) and the other libraries of the stack, is a
# native build and needs no toolchain file:
#
#   cmake -S . -B build\windows -G Ninja -DCMAKE_BUILD_TYPE=Release ^
#     -DCMAKE_PREFIX_PATH=C:\Qt\6.4.2\msvc2019_64
#   cmake --build build\windows
#
# It builds the real engine (with engine/qt/src/win32_embedding.cpp, which puts the
# engine's Qt view inside the host's child window), the plugins and the
# application module, and links TembraKDS.exe against them instead of the stubs;
# the native build draws the icon itself. Then stage the Qt runtime beside
# TembraKDS.exe with windeployqt. That build cannot be tried on the Linux CI.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KDS_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix thread model: the C++ library's threads and mutexes are complete.
find_program(CMAKE_C_COMPILER NAMES ${KDS_MINGW_TRIPLET}-gcc-posix ${KDS_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KDS_MINGW_TRIPLET}-g++-posix ${KDS_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KDS_MINGW_TRIPLET}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${KDS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
