# I29FLIP: XORs the first byte of the handler the INT 29h vector points to
# with 9Fh, the mute patch of a DOS 5 handler, so a test can tell whether a
# patch of that byte sticks where the handler lives.
        .code16
        .text
        .globl _start
_start:
        xor     %ax, %ax
        mov     %ax, %ds
        lds     0xa4, %bx
        xorb    $0x9f, (%bx)
        mov     $0x4c00, %ax
        int     $0x21
