# SETBDA offset value: writes the 16-bit value to the BIOS data area word at
# 0040:offset (both hex), so a test can give the machine, say, an LPT1 port
# its BIOS did not find. Exit code 0, or 1 when an argument is missing.
        .code16
        .text
        .globl _start
_start:
        cld
        mov     $0x81, %si
        call    hex_word
        jc      1f
        mov     %ax, %di
        call    hex_word
        jc      1f
        push    $0x40
        pop     %es
        mov     %ax, %es:(%di)
        mov     $0x4c00, %ax
        int     $0x21
1:      mov     $0x4c01, %ax
        int     $0x21

# Blanks, then hex digits at SI into AX; CF set when there are none.
hex_word:
        lodsb
        cmp     $' ', %al
        je      hex_word
        xor     %dx, %dx
        xor     %cx, %cx                # digits seen
2:      mov     %al, %ah
        sub     $'0', %ah
        cmp     $9, %ah
        jbe     3f
        or      $0x20, %al
        mov     %al, %ah
        sub     $'a' - 10, %ah
        cmp     $10, %ah
        jb      4f
        cmp     $15, %ah
        ja      4f
3:      shl     $4, %dx
        or      %ah, %dl
        inc     %cx
        lodsb
        jmp     2b
4:      dec     %si                     # the character that ended the number
        mov     %dx, %ax
        cmp     $1, %cx                 # CF when no digit
        ret
