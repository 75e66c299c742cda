# The DOS target: clang with -m16 (real-mode 386 code), linked by ld.lld. VPC_DOS_CLANG and
# VPC_DOS_LLD come from the main build, which found them.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER ${VPC_DOS_CLANG})
set(CMAKE_ASM_COMPILER ${VPC_DOS_CLANG})
set(CMAKE_LINKER ${VPC_DOS_LLD})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
