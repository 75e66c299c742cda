// CHAIN08: stays resident with an INT 08h hook that calls the handler before it as PUSHF and
// CALL FAR do, then returns with its own IRET: another program's timer hook, of the common
// kind, for the saver's timer frame finder to meet.
#include "dos/runtime/services.h"

extern "C" char chain08Entry[], chain08Previous[];
asm(".pushsection .text.chain08, \"ax\", @progbits\n"
    "  .balign 4\n"
    "  .globl chain08Previous\n"
    "chain08Previous: .long 0\n"
    "  .globl chain08Entry\n"
    "chain08Entry:\n"
    "  pushfw\n"
    "  lcallw *%cs:chain08Previous\n"
    "  iret\n"
    ".popsection\n");

extern "C" int dosMain(uint16_t psp) {
  dos::writeCode32(chain08Previous, dos::getVector(0x08));
  dos::setVector(0x08, dos::farPointer(dos::codeSegment(),
                                       uint16_t(reinterpret_cast<uintptr_t>(chain08Entry))));
  dos::keepResident(dos::residentParagraphs(psp), 0);
}
