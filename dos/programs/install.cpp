// INSTALL.EXE for DOS: the same program as vornapc's.
#include "install/install.h"

#include "platform/dos/run.h"

VPC_DOS_PROGRAM(install::installProgram)
