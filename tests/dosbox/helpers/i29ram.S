# I29RAM: installs an INT 29h handler of its own in RAM and stays resident.
# It begins with PUSH AX (0x50) like the DOS handler a console mute expects,
# and chains to the previous handler, so console output still works while the
# byte is not patched. The machine's own handler may sit in ROM, where a patch
# does not stick.
        .code16
        .text
        .globl _start
_start:
        jmp     install

handler:
        push    %ax
        pop     %ax
        ljmp    *%cs:previous
previous:
        .word   0, 0
resident_end:

install:
        mov     $0x3529, %ax
        int     $0x21
        mov     %bx, previous
        mov     %es, previous + 2
        mov     $0x2529, %ax
        mov     $handler, %dx
        int     $0x21
        mov     $0x3100, %ax
        mov     $(resident_end - _start + 0x100 + 15) / 16, %dx
        int     $0x21
