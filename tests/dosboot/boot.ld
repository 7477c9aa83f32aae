/* The boot program as one flat piece from 0000:7C00, its boot sector first;
   DRIVER_SECTOR (--defsym) is the sector the driver file begins at. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)
SECTIONS
{
  . = 0x7c00;
  .text : { *(.text*) *(.rodata*) *(.data*) }
  program_end = .;
  /DISCARD/ : { *(.note*) *(.comment*) *(.eh_frame*) }
}
ASSERT(program_end <= 0x7c00 + DRIVER_SECTOR * 512, "the boot program runs into the sectors of the driver file")
