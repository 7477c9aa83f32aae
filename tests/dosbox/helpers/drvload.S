# DRVLOAD [/cc] path [arguments]: loads the device driver in the program file
# "path" the way DOS loads a driver line of its configuration file, and calls
# it once. The DOS the tests run under ignores driver lines, so this stands in.
#
# The load image (the file after its MZ header) goes to the segment 64 KiB
# above our PSP; the memory after it, free for the driver's use, is filled
# with 0xCC first, as DOS leaves no promise of zeroes there. The request
# header carries command code cc (hex, default 0: INIT) and, as the driver
# line, the command tail from "path" on, ended by its CR. Strategy is called
# far with ES:BX on the header, then interrupt with every register and the
# flags set to a pattern, on our stack in our segment.
#
# Report in DRVLOAD.TXT: status, break address, image segment, units,
# the driver's own attribute word afterwards, and the registers that did not
# come back ("regs=same" when all did). Exit code 0 after the call, 1 when the
# driver could not be loaded (the reason on the screen).
        .code16
        .text
        .globl _start
_start:
        cld
        mov     $0x81, %si
        call    skip_blanks
        cmpb    $'/', (%si)             # optional command code
        jne     1f
        inc     %si
        call    hex_digit
        mov     %al, %ah
        call    hex_digit
        shl     $4, %ah
        or      %ah, %al
        mov     %al, request + 2
        call    skip_blanks
1:      mov     %si, request + 18       # driver line: from the path to the CR
        mov     %cs, request + 20
        mov     $path, %di
2:      lodsb
        cmp     $' ', %al
        jbe     3f                      # blank, tab or CR ends the path
        stosb
        jmp     2b
3:      movb    $0, (%di)
        cmp     $path, %di
        je      e_usage

        mov     $0x3d00, %ax
        mov     $path, %dx
        int     $0x21
        jc      e_open
        mov     %ax, %bx
        mov     $0x3f, %ah
        mov     $32, %cx
        mov     $header, %dx
        int     $0x21
        jc      e_read
        cmp     $32, %ax
        jne     e_format
        cmpw    $0x5a4d, header
        jne     e_format

        # Load image size: the file size the header gives, less the header.
        movzwl  header + 4, %eax        # pages of 512 bytes, the last one partial
        shl     $9, %eax
        movzwl  header + 2, %ecx        # bytes in the last page, 0 for a full one
        jcxz    4f
        sub     $512, %eax
        add     %ecx, %eax
4:      movzwl  header + 8, %ecx        # header paragraphs
        shl     $4, %ecx
        sub     %ecx, %eax
        jbe     e_format
        cmp     $0xfff0, %eax
        ja      e_format
        mov     %ax, image_size

        mov     %ecx, %edx              # seek to the load image
        shr     $16, %ecx
        mov     $0x4200, %ax
        int     $0x21
        jc      e_read

        mov     %cs, %ax
        add     $0x1000, %ax
        mov     %ax, image_seg
        add     $0x1000, %ax            # the image and 64 KiB of room after it
        cmp     0x02, %ax               # top of our memory, from the PSP
        ja      e_memory

        mov     image_seg, %es
        xor     %di, %di
        mov     $0x8000, %cx
        mov     $0xcccc, %ax
        rep     stosw
        push    %cs
        pop     %es

        mov     image_size, %cx
        push    %ds
        mov     image_seg, %ds
        xor     %dx, %dx
        mov     $0x3f, %ah
        int     $0x21
        pop     %ds
        jc      e_read
        cmp     image_size, %ax
        jne     e_format
        mov     $0x3e, %ah
        int     $0x21

        mov     image_seg, %fs
        mov     %fs:6, %ax
        mov     %ax, strategy
        mov     %fs:8, %ax
        mov     %ax, interrupt
        mov     %fs, strategy + 2
        mov     %fs, interrupt + 2

        mov     $request, %bx           # ES = DS = CS
        lcall   *strategy

        mov     %sp, expect_sp
        mov     %ss, expect_ss
        mov     $0xa5a50001, %eax
        mov     $0xa5a50002, %ebx
        mov     $0xa5a50003, %ecx
        mov     $0xa5a50004, %edx
        mov     $0xa5a50005, %esi
        mov     $0xa5a50006, %edi
        mov     $0xa5a50007, %ebp
        push    $0x2345
        pop     %ds
        push    $0x3456
        pop     %es
        push    $FLAGS_PATTERN
        popf
        lcall   *%cs:interrupt
        pushf
        mov     %eax, %cs:after + 0
        mov     %ebx, %cs:after + 4
        mov     %ecx, %cs:after + 8
        mov     %edx, %cs:after + 12
        mov     %esi, %cs:after + 16
        mov     %edi, %cs:after + 20
        mov     %ebp, %cs:after + 24
        mov     %ds, %cs:after + 28
        mov     %es, %cs:after + 32
        mov     %ss, %cs:after + 36
        popw    %cs:after + 44
        mov     %sp, %cs:after + 40
        cld
        push    %cs
        pop     %ds
        push    %cs
        pop     %es

        mov     $report, %di
        mov     $k_status, %si
        call    emit_text
        mov     request + 3, %ax
        call    emit_hex16
        call    emit_crlf
        mov     $k_break, %si
        call    emit_text
        mov     request + 16, %ax
        call    emit_hex16
        mov     $':', %al
        stosb
        mov     request + 14, %ax
        call    emit_hex16
        call    emit_crlf
        mov     $k_image, %si
        call    emit_text
        mov     image_seg, %ax
        call    emit_hex16
        call    emit_crlf
        mov     $k_units, %si
        call    emit_text
        mov     request + 13, %al
        call    emit_hex8
        call    emit_crlf
        mov     $k_attr, %si
        call    emit_text
        mov     %fs:4, %ax
        call    emit_hex16
        call    emit_crlf

        mov     $k_regs, %si
        call    emit_text
        mov     %di, %dx                # where the list of changed registers starts
        xor     %bx, %bx
5:      mov     after(%bx), %eax
        xor     expected(%bx), %eax
        and     mask(%bx), %eax
        jz      6f
        lea     names(%bx), %si         # four characters a name
        movsl
6:      add     $4, %bx
        cmp     $expected_end - expected, %bx
        jb      5b
        cmp     %dx, %di
        jne     7f
        mov     $k_same, %si
        call    emit_text
7:      call    emit_crlf

        mov     $report_name, %dx
        call    write_report
        mov     $0x4c00, %ax
        sbb     $0, %al
        int     $0x21

skip_blanks:
        lodsb
        cmp     $' ', %al
        je      skip_blanks
        cmp     $'\t', %al
        je      skip_blanks
        dec     %si
        ret

# One hex digit at SI into AL (0 for anything else).
hex_digit:
        lodsb
        cmp     $'0', %al
        jb      2f
        cmp     $'9', %al
        jbe     1f
        or      $0x20, %al
        cmp     $'a', %al
        jb      2f
        cmp     $'f', %al
        ja      2f
        sub     $'a' - 10, %al
        ret
1:      sub     $'0', %al
        ret
2:      xor     %al, %al
        ret

e_usage:
        mov     $m_usage, %dx
        jmp     fail
e_open:
        mov     $m_open, %dx
        jmp     fail
e_read:
        mov     $m_read, %dx
        jmp     fail
e_format:
        mov     $m_format, %dx
        jmp     fail
e_memory:
        mov     $m_memory, %dx
fail:
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4c01, %ax
        int     $0x21

        .include "report.inc"

        .equ    FLAGS_PATTERN, 0x0ed5   # OF DF IF SF ZF AF PF CF
        .p2align 2
expected:
        .long   0xa5a50001, 0xa5a50002, 0xa5a50003, 0xa5a50004
        .long   0xa5a50005, 0xa5a50006, 0xa5a50007
        .long   0x2345, 0x3456
expect_ss:
        .long   0
expect_sp:
        .long   0
        .long   FLAGS_PATTERN
expected_end:
mask:
        .long   -1, -1, -1, -1, -1, -1, -1, 0xffff, 0xffff, 0xffff, 0xffff, 0x0fd5
names:
        .ascii  "eax ebx ecx edx esi edi ebp ds  es  ss  sp  flg "

# The request header: the fields a driver reads or writes, the rest zero.
# Units and break address start as values no driver answer would leave.
request:
        .byte   26                      # length
        .byte   0                       # unit
        .byte   0                       # command code
        .word   0                       # status
        .skip   8
        .byte   0xff                    # units
        .word   0xffff, 0xffff          # break address
        .word   0, 0                    # driver line
        .byte   0                       # first drive
        .skip   3

report_name: .asciz "DRVLOAD.TXT"
k_status: .asciz "status="
k_break:  .asciz "break="
k_image:  .asciz "image="
k_units:  .asciz "units="
k_attr:   .asciz "attr="
k_regs:   .asciz "regs="
k_same:   .asciz "same"
m_usage:  .ascii "usage: DRVLOAD [/cc] path [arguments]\r\n$"
m_open:   .ascii "DRVLOAD: cannot open the driver file\r\n$"
m_read:   .ascii "DRVLOAD: cannot read the driver file\r\n$"
m_format: .ascii "DRVLOAD: not a program file with a load image\r\n$"
m_memory: .ascii "DRVLOAD: not enough memory\r\n$"

        .bss
        .p2align 2
after:      .skip 48
strategy:   .skip 4
interrupt:  .skip 4
image_seg:  .skip 2
image_size: .skip 2
header:     .skip 32
path:       .skip 128
report:     .skip 256
