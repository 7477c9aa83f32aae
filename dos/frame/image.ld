/* Lays out a dual-mode DOS image: the 32-byte MZ header at file offset 0,
   then the load image at VMA 0 (file offset 0x20), device header first, then
   code, constants and initialised data; after the file come the uninitialised
   data and the stack, all in one 64 KiB segment.

   Set on the ld command line:
     STACK_BYTES        how far past the end of the data the top of the
                        tool's stack lies (addressed from the image's segment)
     ENTRY_STACK_BYTES  room above that for the stack DOS starts
                        the program on, when the frame leaves it for the
                        tool's stack; 0 when the program runs on it.
     MAX_FILE_BYTES     the largest the file may grow: the tool's size budget. */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(program_entry)

SECTIONS
{
  /* Only the load address of the header matters; its VMA is out of the way
     so that it does not overlap the image. */
  .mz_header 0xF0000 : AT(0)
  {
    SHORT(0x5A4D)                       /* signature "MZ" */
    SHORT(__file_size % 512)            /* bytes in the last page */
    SHORT((__file_size + 511) / 512)    /* 512-byte pages, the last one partial */
    SHORT(0)                            /* relocation entries */
    SHORT(2)                            /* header size in paragraphs */
    SHORT(__extra_paragraphs)           /* minimum extra paragraphs */
    SHORT(__extra_paragraphs)           /* maximum extra paragraphs */
    SHORT(0)                            /* SS, relative to the image start */
    SHORT(__entry_stack_top)            /* SP */
    SHORT(0)                            /* checksum (unused) */
    SHORT(program_entry)                /* IP */
    SHORT(0)                            /* CS = the image start */
    SHORT(0x1C)                         /* relocation table offset (empty) */
    SHORT(0)                            /* overlay number */
    LONG(0)                             /* pad to 32 bytes */
  }

  .image 0 : AT(0x20)
  {
    KEEP(*(.device_header))
    *(.text.dev_strategy) *(.text.dev_interrupt) *(.text.program_entry) *(.text.run_tool)
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
  }
  __image_size = SIZEOF(.image);
  __file_size = 0x20 + __image_size;

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  __bss_size = __bss_end - __bss_start;
  __stack_top = ALIGN(__bss_end, 2) + STACK_BYTES;
  __entry_stack_top = __stack_top + ENTRY_STACK_BYTES;
  /* DOS gives the load image rounded up to paragraphs, plus this. */
  __extra_paragraphs = (__entry_stack_top - ALIGN(__image_size, 16) + 15) / 16;

  /* Collected only to be asserted empty: nothing runs before tool code. */
  .constructors (NOLOAD) : { *(.init_array*) *(.ctors*) *(.preinit_array*) }

  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.fini_array*) *(.dtors*) }
}

ASSERT(device_header == 0, "the device header must be at image offset 0")
ASSERT(LOADADDR(.image) == 0x20, "the load image must follow the 32-byte header")
ASSERT(SIZEOF(.mz_header) == 0x20, "the MZ header must be 32 bytes")
ASSERT(SIZEOF(.constructors) == 0, "static constructors would never run")
ASSERT(DEFINED(frame_clears_bss) || __bss_size == 0, "this frame does not clear uninitialised data")
ASSERT(__file_size <= MAX_FILE_BYTES, "the file is larger than its size budget (MAX_FILE_BYTES)")
ASSERT(__entry_stack_top <= 0xFFFC, "image, data and stack must fit one 64 KiB segment")
