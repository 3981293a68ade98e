# arm64 Linux with GCC: the 64-bit Linux modules built for arm64 against the stand-in host;
# tests run under qemu-aarch64. Test-only: no arm64 file is shipped.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
execute_process(COMMAND aarch64-linux-gnu-gcc -print-file-name=libc.so.6
                OUTPUT_VARIABLE _libc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_sysroot "${_libc}/../.." REALPATH)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${_sysroot})
