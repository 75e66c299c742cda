// SETVORNA.EXE for DOS: the same program as vornapc's.
#include "platform/dos/run.h"
#include "setup/setvorna.h"

VPC_DOS_PROGRAM(setup::setvornaProgram)
