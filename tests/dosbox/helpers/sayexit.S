# SAYEXIT code text: prints text (the rest of the command tail after the code
# and one blank) through BIOS teletype, then CR LF, and exits with the decimal
# code. Lets the harness check its screen dump and errorlevel record on a
# program whose behaviour it knows.
        .code16
        .text
        .globl _start
_start:
        cld
        mov     $0x81, %si
1:      lodsb
        cmp     $' ', %al
        je      1b
        xor     %bx, %bx                # BL: exit code
2:      sub     $'0', %al
        cmp     $9, %al
        ja      3f
        mov     %al, %cl
        mov     %bl, %al
        mov     $10, %ah
        mul     %ah
        add     %cl, %al
        mov     %al, %bl
        lodsb
        jmp     2b
3:      add     $'0', %al               # AL: the character after the code
        cmp     $' ', %al
        jne     5f
4:      lodsb
        cmp     $0x0d, %al
        je      5f
        call    put_char
        jmp     4b
5:      mov     $0x0d, %al
        call    put_char
        mov     $0x0a, %al
        call    put_char
        mov     %bl, %al
        mov     $0x4c, %ah
        int     $0x21

put_char:
        push    %bx
        mov     $0x0e, %ah
        mov     $0x0007, %bx
        int     $0x10
        pop     %bx
        ret
