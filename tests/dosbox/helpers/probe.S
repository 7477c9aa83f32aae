# PROBE name: writes what the tests need to know of this machine to the file
# "name": the BIOS LPT base words, the cursor shape word, the cursor position
# word of page 0 (row in the high byte), the INT 29h vector
# and the first four bytes of the handler it points to, a byte read from port
# 378h, the paragraphs of the largest free memory block (a program that stays
# resident lowers it), and the DOS version.
        .code16
        .text
        .globl _start
_start:
        cld
        mov     $0x81, %si              # name: first word of the command tail
1:      lodsb
        cmp     $' ', %al
        je      1b
        lea     -1(%si), %dx
2:      cmp     $' ', %al
        jbe     3f                      # blank, tab or CR
        lodsb
        jmp     2b
3:      movb    $0, -1(%si)
        push    %dx

        mov     $report, %di
        mov     $0x0008, %bx
        mov     $k_lpt1, %si
        call    emit_bios_word
        mov     $k_lpt2, %si
        call    emit_bios_word
        mov     $k_lpt3, %si
        call    emit_bios_word
        mov     $0x0060, %bx
        mov     $k_cursor, %si
        call    emit_bios_word
        mov     $0x0050, %bx
        mov     $k_curpos, %si
        call    emit_bios_word

        xor     %ax, %ax
        mov     %ax, %fs
        mov     $k_vector, %si
        call    emit_text
        mov     %fs:0xa6, %ax
        call    emit_hex16
        mov     $':', %al
        stosb
        mov     %fs:0xa4, %ax
        call    emit_hex16
        call    emit_crlf
        mov     $k_code, %si
        call    emit_text
        lfs     %fs:0xa4, %bx
        mov     $4, %cx
4:      mov     %fs:(%bx), %al
        call    emit_hex8
        inc     %bx
        loop    4b
        call    emit_crlf

        mov     $k_in378, %si           # what a read of a port with nothing on it gives
        call    emit_text
        mov     $0x378, %dx
        in      %dx, %al
        call    emit_hex8
        call    emit_crlf

        mov     $k_free, %si            # largest free block, once we hold only 64 KiB
        call    emit_text
        mov     $0x4a, %ah
        mov     $0x1000, %bx
        int     $0x21
        mov     $0x48, %ah
        mov     $0xffff, %bx
        int     $0x21                   # fails, and says how much there is
        mov     %bx, %ax
        call    emit_hex16
        call    emit_crlf

        mov     $k_dos, %si
        call    emit_text
        mov     $0x3000, %ax
        int     $0x21
        call    emit_hex8               # major
        mov     $'.', %al
        stosb
        mov     %ah, %al
        call    emit_hex8               # minor
        call    emit_crlf

        pop     %dx
        call    write_report
        mov     $0x4c00, %ax
        sbb     $0, %al                 # 0xFF when the file could not be written
        int     $0x21

# KEY=word at 0040:BX, then BX += 2.
emit_bios_word:
        call    emit_text
        push    %ds
        mov     $0x40, %ax
        mov     %ax, %ds
        mov     (%bx), %ax
        pop     %ds
        call    emit_hex16
        call    emit_crlf
        add     $2, %bx
        ret

        .include "report.inc"

k_lpt1:   .asciz "lpt1="
k_lpt2:   .asciz "lpt2="
k_lpt3:   .asciz "lpt3="
k_cursor: .asciz "cursor="
k_curpos: .asciz "curpos="
k_vector: .asciz "int29="
k_code:   .asciz "int29code="
k_in378:  .asciz "in378="
k_free:   .asciz "free="
k_dos:    .asciz "dos="

        .bss
report: .skip   256
