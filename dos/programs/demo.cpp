// DEMO.EXE for DOS: the same program as vornapc's.
#include "demo/demo.h"

#include "platform/dos/run.h"

VPC_DOS_PROGRAM(demo::demoProgram)
