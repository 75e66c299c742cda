// Start-up of a DOS executable: DOS enters here with DS = ES = the PSP and SS:SP from the
// MZ header (the data group, its stack's top). The C++ code expects DS = ES = SS, ESP's high
// half zero, the direction flag clear, bss zero and its static constructors run.
        .code16
        .section .text.start, "ax", @progbits
        .globl _start
_start:
        cli
        movw    %ds, %bx                // the PSP's segment, handed to dosMain
1:      movw    $__data_para, %ax       // the data group's paragraph in the image...
        .pushsection .mzreloc, "", @progbits
        .long   1b + 1                  // ...which DOS turns into its segment at load
        .popsection
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss                // already so, by the header; said again for clarity
        movzwl  %sp, %esp
        sti
        cld
        movw    %ax, %cs:__dos_data_segment

        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        movw    $__init_array_start, %si
2:      cmpw    $__init_array_end, %si
        jae     3f
        calll   *(%si)
        addw    $4, %si
        jmp     2b

3:      movzwl  %bx, %ebx
        pushl   %ebx
        calll   dosMain
        movb    $0x4c, %ah              // terminate with return code AL
        int     $0x21

// The data group's segment, where interrupt handlers find it (they start with any DS).
        .balign 2
        .globl  __dos_data_segment
__dos_data_segment:
        .word   0
// How many handler entries are on the resident stack (the top of the data group) now: while
// one is, the next stays on whatever stack it finds, even a foreign one (another resident
// program's, that a tick interrupted while the show was on ours).
        .globl  __dos_stack_users
__dos_stack_users:
        .word   0
