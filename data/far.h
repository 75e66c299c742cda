#pragma once
// [[VPC_FAR_CONSTANT(name)]] marks a large constant (a font, a picture) for a far segment of its
// own in the DOS executables (dos/runtime/dos.ld), so that it takes no room in their 64 KB data
// group; the programs reach it only through the far pointer placeConstant gives. In vornapc it
// is plain constant data.
#if defined(VPC_TARGET_DOS)
#define VPC_FAR_CONSTANT(name) gnu::section(".far." #name), gnu::aligned(16)
#else
#define VPC_FAR_CONSTANT(name)
#endif
