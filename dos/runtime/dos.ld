/* A small-model real-mode executable: code at CS:0000 in one 64 KB segment; one data group
   (constants, data, bss, stack) at DS:0000 = SS:0000, also at most 64 KB. The far constants
   follow the code in the image at the next paragraph, the data group follows them at the next
   paragraph; tools/mzwrite lays the file out the same way. __stack_size comes from the command
   line (--defsym). */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

SECTIONS
{
  .text 0 : AT(0)
  {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  __code_size = SIZEOF(.text);
  __far_lma = ALIGN(__code_size, 16);
  __far_para = __far_lma >> 4;

  /* Large constants (fonts, art), each in a section .far.NAME of its own and on a paragraph,
     between the code and the data group: read through far pointers only, never through DS.
     Their addresses start at 10000h, which no near pointer reaches, so dos::farAddress tells
     them from the data group's and finds their paragraph: CS + __far_para + (address -
     10000h) / 16. */
  .far 0x10000 : AT(__far_lma)
  {
    *(SORT_BY_NAME(.far.*))
  }
  __far_size = SIZEOF(.far);
  __data_lma = ALIGN(__far_lma + __far_size, 16);
  __data_para = __data_lma >> 4;

  .data 0 : AT(__data_lma)
  {
    KEEP(*(.rodata.signature))  /* DS:0000, where vornapc looks for it */
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
  }
  __data_end = .;

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }

  .stack (NOLOAD) : ALIGN(16)
  {
    __stack_bottom = .;
    . += __stack_size;
    __stack_top = .;
  }
  __stack_top16 = __stack_top & 0xFFFF;  /* SP for a stack that ends at 64 KB is 0 */

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.hash .hash) }
}

ASSERT(__far_size <= 0x80000, "the far constants do not fit 512 KB")
ASSERT(__code_size <= 0x10000, "the code does not fit one 64 KB segment")
ASSERT(__stack_top <= 0x10000, "the data group (constants, data, bss, stack) does not fit 64 KB")
