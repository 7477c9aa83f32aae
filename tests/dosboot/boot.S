# The boot floppy of the QEMU test: it stands in for a DOS kernel and its
# shell, with just what QUIETCON.EXE meets at boot on a real PC BIOS.
#
#   sector 0          this boot sector, which reads the sectors after it
#   sectors 1 to 7    the rest of this program
#   from sector DRIVER_SECTOR (--defsym)   the driver file, QUIETCON.EXE as built
#
# Like a DOS kernel it points INT 21h (version 7.10, FreeDOS's OEM number
# FDh) and INT 29h (fast console output through the BIOS, beginning with
# PUSH AX as FreeDOS's does) at handlers of its own, then goes step by step,
# each step after a key press and each announced on the first serial port
# as a line "quietcon-boot: STEP", so that the test can take screen dumps
# in between:
#
#   ready     text mode 3, two lines of text, the BIOS's own cursor under them
#   muted     the driver loaded and called with INIT, as a DEVICE= line is
#             ("status XXXX" gives the status word of its answer)
#   prompt    a shell at its prompt: the prompt printed, the cursor asked
#             for, given a visible shape and put back where it was (FreeDOS's
#             shell sets the normal cursor each time it reads a line)
#   unmuted   INIT once more, then "back" and a line end printed
#
# It then halts.  An INT 21h function it does not serve ends the run with
# "quietcon-boot: INT 21h AH=XX".
        .code16
        .text
        .globl _start
_start:
        cli
        xor     %ax, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        mov     $0x7c00, %sp
        sti
        cld
        mov     $3, %si                 # floppy reads may fail while the motor spins up
1:      mov     $0x0200 + SECTORS_READ, %ax
        mov     $0x0002, %cx            # cylinder 0, sector 2 (LBA 1)
        xor     %dh, %dh                # head 0; DL: the drive the BIOS booted from
        mov     $0x7e00, %bx
        int     $0x13
        jnc     stage_two
        xor     %ah, %ah                # reset the drive, then again
        int     $0x13
        dec     %si
        jnz     1b
        mov     $m_disk, %si
        call    announce
        jmp     halt

        .org    510
        .word   0xaa55

        .set    SECTORS_READ, DRIVER_SECTOR - 1 + DRIVER_SECTORS
        .set    DRIVER_FILE, 0x7c00 + DRIVER_SECTOR * 512
        .set    DRIVER_SEGMENT, 0x1000  # where the load image goes, as DOS chooses one

stage_two:
        movw    $int21, 0x21 * 4
        movw    %cs, 0x21 * 4 + 2
        movw    $int29, 0x29 * 4
        movw    %cs, 0x29 * 4 + 2

        mov     $0x0003, %ax            # text mode 3: a clear screen, the cursor at 0,0
        int     $0x10
        mov     $t_banner, %si
        call    console
        mov     $m_ready, %si
        call    announce

        call    wait_key
        call    load_driver
        call    driver_init
        mov     $m_muted, %si
        call    announce_status

        call    wait_key
        mov     $t_prompt, %si
        call    console
        mov     $0x03, %ah              # where the cursor is
        xor     %bh, %bh
        int     $0x10
        push    %dx
        mov     $0x0100, %ax            # a visible cursor, lines 6 to 7
        mov     $0x0607, %cx
        int     $0x10
        pop     %dx
        mov     $0x02, %ah              # and the cursor back where it was
        xor     %bh, %bh
        int     $0x10
        mov     $m_prompt, %si
        call    announce

        call    wait_key
        call    driver_init
        mov     $t_back, %si
        call    console
        mov     $m_unmuted, %si
        call    announce_status
halt:
        hlt
        jmp     halt

wait_key:
        xor     %ah, %ah
        int     $0x16
        ret

# The load image of the MZ file at DRIVER_FILE (the file after its header)
# to DRIVER_SEGMENT:0, as DOS loads a driver.
load_driver:
        mov     $DRIVER_FILE, %si
        mov     4(%si), %cx             # pages of 512 bytes, the last one partial
        shl     $9, %cx
        mov     2(%si), %ax             # bytes in the last page, 0 for a full one
        test    %ax, %ax
        jz      1f
        sub     $512, %cx
        add     %ax, %cx
1:      mov     8(%si), %ax             # header paragraphs
        shl     $4, %ax
        sub     %ax, %cx
        add     %ax, %si
        push    %es
        mov     $DRIVER_SEGMENT, %ax
        mov     %ax, %es
        xor     %di, %di
        rep     movsb
        pop     %es
        ret

# INIT to the driver: strategy, then interrupt, both called far with ES:BX
# on the request header.
driver_init:
        mov     $DRIVER_SEGMENT, %ax
        mov     %ax, %fs
        mov     %fs:6, %ax
        mov     %ax, strategy
        mov     %fs:8, %ax
        mov     %ax, interrupt
        mov     %fs, strategy + 2
        mov     %fs, interrupt + 2
        movb    $0, request + 2         # INIT
        movw    $0, request + 3         # the driver sets the status
        movw    $config_line, request + 18
        movw    %ds, request + 20
        mov     $request, %bx           # ES = DS = 0
        lcall   *strategy
        lcall   *interrupt
        ret

# The NUL-ended text at SI through INT 29h, as DOS writes to its console.
console:
        lodsb
        test    %al, %al
        jz      1f
        int     $0x29
        jmp     console
1:      ret

# "quietcon-boot: " and the NUL-ended text at SI on the serial port, then
# " status XXXX" (the request's status word) for announce_status; then LF.
announce_status:
        call    say_prefix
        call    say
        mov     $m_status, %si
        call    say
        mov     request + 3, %ax
        mov     $4, %cx
        call    say_hex
        jmp     say_line_end
announce:
        call    say_prefix
        call    say
say_line_end:
        mov     $'\n', %al
        jmp     serial_out
say_prefix:
        push    %si
        mov     $m_prefix, %si
        call    say
        pop     %si
        ret
say:
        lodsb
        test    %al, %al
        jz      1f
        call    serial_out
        jmp     say
1:      ret
# The first CX hex digits of AX, from its top.
say_hex:
1:      rol     $4, %ax
        push    %ax
        and     $0x0f, %al
        add     $'0', %al
        cmp     $'9', %al
        jbe     2f
        add     $'a' - '9' - 1, %al
2:      call    serial_out
        pop     %ax
        loop    1b
        ret
# The byte in AL to the first serial port once it can take one.
serial_out:
        push    %dx
        push    %ax
        mov     $0x3fd, %dx             # line status: transmitter holding register empty
1:      in      %dx, %al
        test    $0x20, %al
        jz      1b
        pop     %ax
        mov     $0x3f8, %dx
        out     %al, %dx
        pop     %dx
        ret

int21:
        cmp     $0x30, %ah
        jne     1f
        mov     $0x0a07, %ax            # 7.10
        mov     $0xfd00, %bx            # FreeDOS's OEM number, serial 0
        xor     %cx, %cx
        iret
1:      push    %ds
        push    %cs
        pop     %ds
        push    %ax
        mov     $m_int21, %si
        call    say_prefix
        call    say
        pop     %ax
        mov     $2, %cx
        call    say_hex
        call    say_line_end
        pop     %ds
        jmp     halt

int29:
        push    %ax                     # the first byte quietcon looks for: 50h
        push    %bx
        mov     $0x0e, %ah
        mov     $0x0007, %bx
        int     $0x10
        pop     %bx
        pop     %ax
        iret

        .data
strategy:       .long 0
interrupt:      .long 0
request:        .byte 23, 0, 0          # length, unit, command
                .word 0                 # status
                .fill 8, 1, 0           # reserved
                .byte 0                 # units
                .long 0                 # break address
                .long 0                 # the driver line
                .byte 0                 # first drive
config_line:    .ascii "A:\\QUIETCON.EXE\r\n"
t_banner:       .asciz "A boot of the kit's QEMU test\r\nstanding in for DOS\r\n"
t_prompt:       .asciz "A:\\>"
t_back:         .asciz "back\r\n"
m_prefix:       .asciz "quietcon-boot: "
m_ready:        .asciz "ready"
m_muted:        .asciz "muted"
m_prompt:       .asciz "prompt"
m_unmuted:      .asciz "unmuted"
m_status:       .asciz " status "
m_disk:         .asciz "cannot read the floppy"
m_int21:        .asciz "INT 21h AH="
