#pragma once
// An interrupt hook whose work is a C++ function. VPC_DOS_HOOK(stub, body) defines the entry
// point `stub` (put it in a vector) and, next to it in the code segment, `stub_previous`, the
// far pointer of the handler it chains to. On entry the stub saves every 32-bit register, the
// segment registers and the flags, moves to the resident stack (the top of the data group)
// unless it is on it already or another entry is using it (__dos_stack_users: then it stays on
// the stack it found, a foreign one too), clears the direction flag and calls
//     extern "C" int body(dos::HookFrame& frame);
// with DS = ES = SS = the data group. The body reads and changes the interrupted registers in
// the frame; it returns nonzero to chain to stub_previous with them, 0 to return from the
// interrupt with them (the frame's flags word is what IRET restores). A call that arrives
// while the body runs (the body calling the same interrupt) goes straight to stub_previous.
#include <cstdint>

namespace dos {

struct HookFrame {
  uint16_t pad;
  uint16_t sp, ss;         // the interrupted stack at entry: SS:SP points at ip below
  uint16_t ip, cs, flags;  // the interrupt's return frame
  uint16_t gs, fs, es, ds;
  uint32_t edi, esi, ebp, espAtEntry, ebx, edx, ecx, eax;

  uint8_t ah() const { return uint8_t(eax >> 8); }
  uint8_t al() const { return uint8_t(eax); }
  void setAx(uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
  void setCx(uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
  void setDx(uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
};
static_assert(sizeof(HookFrame) == 52);

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;

}  // namespace dos

// clang-format off
#define VPC_DOS_HOOK(stub, body)                                                            \
  extern "C" int body(dos::HookFrame&);                                                     \
  extern "C" char stub[], stub##_previous[];                                                \
  asm(".pushsection .text." #stub ", \"ax\", @progbits\n"                                   \
      "  .balign 4\n"                                                                       \
      "  .globl " #stub "_previous\n"                                                       \
      #stub "_previous: .long 0\n"                                                          \
      #stub "_esp: .long 0\n"                                                               \
      #stub "_ss: .word 0\n"                                                                \
      #stub "_exit: .word 0\n"                                                              \
      #stub "_busy: .byte 0\n"                                                              \
      #stub "_switched: .byte 0\n"                                                          \
      "  .globl " #stub "\n"                                                                \
      #stub ":\n"                                                                           \
      "  pushfw\n"                                                                          \
      "  cmpb $0, %cs:" #stub "_busy\n"                                                     \
      "  jne " #stub "_reentered\n"                                                         \
      "  movb $1, %cs:" #stub "_busy\n"                                                     \
      "  movw %ss, %cs:" #stub "_ss\n"                                                      \
      "  movl %esp, %cs:" #stub "_esp\n"                                                    \
      "  pushw %ax\n"                                                                       \
      "  movw %ss, %ax\n"                                                                   \
      "  cmpw %cs:__dos_data_segment, %ax\n"                                                \
      "  popw %ax\n"                                                                        \
      "  je 1f\n"                                                                           \
      "  cmpw $0, %cs:__dos_stack_users\n"                                                  \
      "  jne 1f\n"                                                                          \
      "  movw %cs:__dos_data_segment, %ss\n"                                                \
      "  movl $__stack_top16, %esp\n"                                                       \
      "  incw %cs:__dos_stack_users\n"                                                      \
      "  movb $1, %cs:" #stub "_switched\n"                                                 \
      "1:\n"                                                                                \
      "  pushal\n"                                                                          \
      "  pushw %ds\n"                                                                       \
      "  pushw %es\n"                                                                       \
      "  pushw %fs\n"                                                                       \
      "  pushw %gs\n"                                                                       \
      "  movw %cs:" #stub "_ss, %ds\n"                                                      \
      "  movzwl %cs:" #stub "_esp, %ebx\n"                                                  \
      "  pushw 6(%ebx)\n" /* flags, cs, ip above the pushed flags word */                   \
      "  pushw 4(%ebx)\n"                                                                   \
      "  pushw 2(%ebx)\n"                                                                   \
      "  pushw %ds\n"                                                                       \
      "  leaw 2(%bx), %ax\n"                                                                \
      "  pushw %ax\n"                                                                       \
      "  pushw $0\n"                                                                        \
      "  movw %cs:__dos_data_segment, %ax\n"                                                \
      "  movw %ax, %ds\n"                                                                   \
      "  movw %ax, %es\n"                                                                   \
      "  cld\n"                                                                             \
      "  movzwl %sp, %esp\n"                                                                \
      "  movl %esp, %eax\n"                                                                 \
      "  pushl %eax\n"                                                                      \
      "  calll " #body "\n"                                                                 \
      "  addl $4, %esp\n"                                                                   \
      "  movw $" #stub "_iret, %cs:" #stub "_exit\n"                                        \
      "  testl %eax, %eax\n"                                                                \
      "  jz 2f\n"                                                                           \
      "  movw $" #stub "_reentered + 1, %cs:" #stub "_exit\n"                               \
      "2:\n"                                                                                \
      "  movw %cs:" #stub "_ss, %ds\n"                                                      \
      "  movzwl %cs:" #stub "_esp, %ebx\n"                                                  \
      "  addl $6, %esp\n" /* pad, sp, ss */                                               \
      "  popw 2(%ebx)\n"                                                                    \
      "  popw 4(%ebx)\n"                                                                    \
      "  popw 6(%ebx)\n"                                                                    \
      "  popw %gs\n"                                                                        \
      "  popw %fs\n"                                                                        \
      "  popw %es\n"                                                                        \
      "  popw %ds\n"                                                                        \
      "  popal\n"                                                                           \
      "  cmpb $0, %cs:" #stub "_switched\n"                                                 \
      "  je 3f\n"                                                                           \
      "  decw %cs:__dos_stack_users\n"                                                      \
      "  movb $0, %cs:" #stub "_switched\n"                                                 \
      "3:\n"                                                                                \
      "  movw %cs:" #stub "_ss, %ss\n"                                                      \
      "  movl %cs:" #stub "_esp, %esp\n"                                                    \
      "  movb $0, %cs:" #stub "_busy\n"                                                     \
      "  popfw\n"                                                                           \
      "  jmpw *%cs:" #stub "_exit\n"                                                        \
      #stub "_iret:\n"                                                                      \
      "  iret\n"                                                                            \
      #stub "_reentered:\n"                                                                 \
      "  popfw\n" /* one byte (9Dh); the chain below is entered after it */                 \
      "  ljmpw *%cs:" #stub "_previous\n"                                                   \
      ".popsection\n")
// clang-format on

// A handler that sets a word of the code segment to 0 and jumps to the handler before it,
// touching no register and no flag: the saver's keyboard and disk handlers.
// VPC_DOS_ZERO_AND_CHAIN(stub, word) defines `stub` and `stub_previous`; `word` is a label in
// the code segment (VPC_DOS_CODE_WORD).
// clang-format off
#define VPC_DOS_ZERO_AND_CHAIN(stub, word)                                                  \
  extern "C" char stub[], stub##_previous[];                                                \
  asm(".pushsection .text." #stub ", \"ax\", @progbits\n"                                   \
      "  .balign 4\n"                                                                       \
      "  .globl " #stub "_previous\n"                                                       \
      #stub "_previous: .long 0\n"                                                          \
      "  .globl " #stub "\n"                                                                \
      #stub ":\n"                                                                           \
      "  movw $0, %cs:" #word "\n"                                                          \
      "  ljmpw *%cs:" #stub "_previous\n"                                                   \
      ".popsection\n")

// A word in the code segment, where handlers reach it through CS (dos::readCode16 and
// dos::writeCode16 from C++).
#define VPC_DOS_CODE_WORD(word)                                                             \
  extern "C" char word[];                                                                   \
  asm(".pushsection .text." #word ", \"ax\", @progbits\n"                                   \
      "  .balign 2\n"                                                                       \
      "  .globl " #word "\n"                                                                \
      #word ": .word 0\n"                                                                   \
      ".popsection\n")

// The entry of a routine that a bent interrupt frame leads to (the saver's activation): it is
// entered by the IRET of the interrupt it was bent in, on the interrupted program's stack with
// its flags. It disables interrupts, reserves three words for a return frame and fills them
// from `frame` (three words in the data group: ip, cs, flags of the interrupted program), saves
// every 32-bit register and the segment registers, moves to the resident stack unless on it
// or in use,
// clears the direction flag and calls extern "C" void body() with DS = ES = SS = the data
// group. After the body (which may enable interrupts meanwhile) it puts everything back and
// returns from interrupt through the reserved frame: the program goes on as it was.
#define VPC_DOS_ACTIVATION(stub, body, frame)                                               \
  extern "C" void body();                                                                   \
  extern "C" char stub[];                                                                   \
  asm(".pushsection .text." #stub ", \"ax\", @progbits\n"                                   \
      "  .balign 4\n"                                                                       \
      #stub "_esp: .long 0\n"                                                               \
      #stub "_ss: .word 0\n"                                                                \
      #stub "_switched: .byte 0\n"                                                          \
      "  .globl " #stub "\n"                                                                \
      #stub ":\n"                                                                           \
      "  cli\n"                                                                             \
      "  pushw %ax\n" /* the return frame's three words, filled below */                    \
      "  pushw %ax\n"                                                                       \
      "  pushw %ax\n"                                                                       \
      "  pushal\n"                                                                          \
      "  pushw %ds\n"                                                                       \
      "  pushw %es\n"                                                                       \
      "  pushw %fs\n"                                                                       \
      "  pushw %gs\n"                                                                       \
      "  movw %cs:__dos_data_segment, %ds\n"                                                \
      "  movzwl %sp, %ebp\n"                                                                \
      "  movw " #frame ", %ax\n"                                                            \
      "  movw %ax, 40(%ebp)\n"                                                              \
      "  movw " #frame "+2, %ax\n"                                                          \
      "  movw %ax, 42(%ebp)\n"                                                              \
      "  movw " #frame "+4, %ax\n"                                                          \
      "  movw %ax, 44(%ebp)\n"                                                              \
      "  movw %ss, %cs:" #stub "_ss\n"                                                      \
      "  movl %esp, %cs:" #stub "_esp\n"                                                    \
      "  movb $0, %cs:" #stub "_switched\n"                                                 \
      "  movw %ss, %ax\n"                                                                   \
      "  cmpw %cs:__dos_data_segment, %ax\n"                                                \
      "  je 1f\n"                                                                           \
      "  cmpw $0, %cs:__dos_stack_users\n"                                                  \
      "  jne 1f\n"                                                                          \
      "  movw %cs:__dos_data_segment, %ss\n"                                                \
      "  movl $__stack_top16, %esp\n"                                                       \
      "  incw %cs:__dos_stack_users\n"                                                      \
      "  movb $1, %cs:" #stub "_switched\n"                                                 \
      "1:\n"                                                                                \
      "  movw %ds, %ax\n"                                                                   \
      "  movw %ax, %es\n"                                                                   \
      "  cld\n"                                                                             \
      "  calll " #body "\n"                                                                 \
      "  cli\n"                                                                             \
      "  cmpb $0, %cs:" #stub "_switched\n"                                                 \
      "  je 3f\n"                                                                           \
      "  decw %cs:__dos_stack_users\n"                                                      \
      "3:\n"                                                                                \
      "  movw %cs:" #stub "_ss, %ss\n"                                                      \
      "  movl %cs:" #stub "_esp, %esp\n"                                                    \
      "  popw %gs\n"                                                                        \
      "  popw %fs\n"                                                                        \
      "  popw %es\n"                                                                        \
      "  popw %ds\n"                                                                        \
      "  popal\n"                                                                           \
      "  iret\n"                                                                            \
      ".popsection\n")
// clang-format on
