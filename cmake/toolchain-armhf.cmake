# Cross build for the head unit: 32-bit ARM, hard-float, little-endian, with Debian's
# arm-linux-gnueabihf cross compiler. The compiler knows its own sysroot
# (/usr/arm-linux-gnueabihf); test executables run through qemu's user-mode emulator
# (scripts/qemu-armhf.sh) with that sysroot as its library prefix. Programs (the Python
# generator) come from the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(FENNICK_ARMHF_TRIPLE arm-linux-gnueabihf)
set(FENNICK_ARMHF_SYSROOT /usr/${FENNICK_ARMHF_TRIPLE})

set(CMAKE_C_COMPILER ${FENNICK_ARMHF_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${FENNICK_ARMHF_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH ${FENNICK_ARMHF_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../scripts/qemu-armhf.sh ${FENNICK_ARMHF_SYSROOT})
