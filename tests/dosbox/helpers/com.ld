/* Flat .COM layout: everything in one segment, loaded at offset 0x100 behind
   the PSP. Uninitialised data follows the file and is not written to it. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : { *(.text*) *(.rodata*) *(.data*) }
  .bss (NOLOAD) : { *(.bss*) *(COMMON) }
  bss_end = .;
  /DISCARD/ : { *(.note*) *(.comment*) *(.eh_frame*) }
}
ASSERT(bss_end <= 0xF000, "helper does not leave room for its stack in one segment")
