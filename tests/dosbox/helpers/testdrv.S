# TESTDRV.EXE: a minimal character-device driver whose behaviour the loader's
# own tests decide. INIT (command 0): prints the driver line after the path
# through BIOS teletype, answers status 0x810C and break address CS:0000, and
# gives back every register and the flags. Any other command: status 0x8003,
# and on purpose returns with ESI's upper half changed and DF cleared, which
# the loader must report. All addresses are relative to the load image, so
# the file needs no relocation wherever its bytes end up.
        .code16
        .text
        .globl _start
_start:
mz:     .ascii  "MZ"
        .word   (file_end - mz) % 512           # bytes in the last page
        .word   (file_end - mz + 511) / 512     # pages
        .word   0                               # relocations
        .word   (image - mz) / 16               # header paragraphs
        .word   0x40, 0x40                      # extra paragraphs: the stack
        .word   0, file_end - image + 0x400     # SS:SP, relative to the image
        .word   0                               # checksum
        .word   program - image, 0              # CS:IP
        .word   0x1c, 0                         # relocation table, overlay
        .skip   4
image:
        .long   -1                              # next driver
        .word   0x8000                          # character device
        .word   strategy - image
        .word   interrupt - image
        .ascii  "TESTDRV$"
request:
        .word   0, 0

strategy:
        mov     %bx, %cs:request - image
        mov     %es, %cs:request - image + 2
        lret

interrupt:
        pushf
        push    %ds
        push    %si
        push    %ax
        push    %bx
        cld
        lds     %cs:request - image, %bx
        cmpb    $0, 2(%bx)
        jne     other
        movw    $0x810c, 3(%bx)
        movw    $0, 14(%bx)
        mov     %cs, 16(%bx)
        lds     18(%bx), %si
1:      lodsb                                   # the path
        cmp     $0x0d, %al
        je      3f
        cmp     $' ', %al
        jne     1b
2:      lodsb                                   # what follows it
        cmp     $0x0d, %al
        je      3f
        call    put_char
        jmp     2b
3:      mov     $0x0d, %al
        call    put_char
        mov     $0x0a, %al
        call    put_char
        pop     %bx
        pop     %ax
        pop     %si
        pop     %ds
        popf
        lret
other:
        movw    $0x8003, 3(%bx)
        pop     %bx
        pop     %ax
        pop     %si
        pop     %ds
        popf
        xor     $0x10000, %esi
        cld
        lret

put_char:
        push    %bx
        mov     $0x0e, %ah
        mov     $0x0007, %bx
        int     $0x10
        pop     %bx
        ret

program:
        mov     $0x4c00, %ax
        int     $0x21
file_end:
