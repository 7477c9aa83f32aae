# SCRDUMP name: writes the characters of the 80x25 text screen at B800:0000 to
# the file "name", one CR LF-ended line of 80 characters per row. Exit code 0,
# or 1 when the file cannot be written (2 when no name is given).
        .code16
        .text
        .globl _start
_start:
        cld
        mov     $0x81, %si
1:      lodsb                           # skip the blanks before the name
        cmp     $' ', %al
        je      1b
        cmp     $'\t', %al
        je      1b
        lea     -1(%si), %dx            # DX: start of the name
2:      cmp     $' ', %al
        je      3f
        cmp     $'\t', %al
        je      3f
        cmp     $0x0d, %al
        je      3f
        lodsb
        jmp     2b
3:      movb    $0, -1(%si)             # NUL-terminate the name in the tail
        lea     -1(%si), %ax
        cmp     %ax, %dx
        je      no_name

        mov     $0x3c00, %ax            # create (truncate) the file
        xor     %cx, %cx
        int     $0x21
        jc      failed
        mov     %ax, %bx

        push    %ds
        mov     $0xb800, %ax
        mov     %ax, %ds
        xor     %si, %si
        mov     $screen, %di            # ES is our own segment
        mov     $25, %dh
4:      mov     $80, %cx
5:      lodsw                           # character and attribute; keep the character
        stosb
        loop    5b
        mov     $0x0a0d, %ax
        stosw
        dec     %dh
        jnz     4b
        pop     %ds

        mov     $0x4000, %ax
        mov     $25 * 82, %cx
        mov     $screen, %dx
        int     $0x21
        jc      failed
        cmp     %cx, %ax
        jne     failed
        mov     $0x3e, %ah
        int     $0x21
        jc      failed
        mov     $0x4c00, %ax
        int     $0x21
failed:
        mov     $0x4c01, %ax
        int     $0x21
no_name:
        mov     $0x4c02, %ax
        int     $0x21

        .bss
screen: .skip   25 * 82
