// VORNA.EXE for DOS: the same program as vornapc's; staying resident is
// saver/dos/install_resident.cpp.
#include "saver/vorna.h"

#include "platform/dos/run.h"

VPC_DOS_PROGRAM(saver::vornaProgram)
