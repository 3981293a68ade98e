# arm64 Linux with clang, the compiler family of Apple's tools (which, like clang here,
# fuses a multiply and an add within an expression unless told not to); headers, libraries
# and linker are those of the GCC cross toolchain. Tests run under qemu-aarch64.
include(${CMAKE_CURRENT_LIST_DIR}/aarch64.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
