# 64-bit ARM Linux with Debian's cross compiler and the :arm64 libraries of its multiarch
# (dpkg --add-architecture arm64). Programs the build runs (test discovery, ctest) go through
# qemu-user, so the whole suite runs here as it would on an ARM board.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Libraries, CMake packages and pkg-config files from /usr/lib/aarch64-linux-gnu; headers are
# shared with the host in /usr/include.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
find_program(ALDEIA_QEMU_AARCH64 qemu-aarch64 REQUIRED)
# No -L /usr/aarch64-linux-gnu: that is the cross compiler's own C library, which does not go
# with the :arm64 libraries (threads hang there); the :arm64 loader in /lib finds these.
set(CMAKE_CROSSCOMPILING_EMULATOR ${ALDEIA_QEMU_AARCH64})
