// SETVORNA.EXE for DOS: the same program as vornapc's.
#include "setup/setvorna.h"

#include "platform/dos/run.h"

VPC_DOS_PROGRAM(setup::setvornaProgram)
