#pragma once
// [[VPC_FAR_CONSTANT(name)]] marks a large constant (a font, a picture) for a far segment of its
// own in the DOS executables (dos/runtime/dos.ld), so that it takes no room in their 64 KB data
// group. Such a constant is reached only through the far pointer placeConstant gives, which
// on DOS must then point at it where it is (dos::whereIs) rather than copy it through DS: a
// DOS build whose placeConstant does so defines VPC_DOS_FAR_CONSTANTS. Anywhere else (vornapc,
// a DOS build without it) it is plain constant data.
#if defined(VPC_TARGET_DOS) && defined(VPC_DOS_FAR_CONSTANTS)
#define VPC_FAR_CONSTANT(name) gnu::section(".far." #name), gnu::aligned(16)
#else
#define VPC_FAR_CONSTANT(name)
#endif
