# hwpoke's frame: device "VGA$", serves INIT only, runs the tool on a private
# stack in both modes and hands it the argument text.
        .include "frame.inc"

        DEVICE_HEADER ATTR_CHARACTER_DEVICE, "VGA$    "
        FRAME_VARIABLES 1               # the file's last bytes: no padding before them
        STRATEGY_ROUTINE

        .section .text.dev_interrupt, "ax"
        .globl dev_interrupt
dev_interrupt:
        pushfw
        pushw %ax
        pushw %bx
        pushw %cx
        pushw %dx
        pushw %ds
        pushw %es
        pushw %si
        pushw %di
        pushw %bp
        pushw %fs                       # the tool's text routines load FS and GS
        pushw %gs
        pushw %cs
        popw %ds
        cld
        lesw request_header, %bx
        movw $STATUS_NOT_SUPPORTED, %ax
        cmpb $CMD_INIT, %es:RQ_COMMAND(%bx)
        jne 8f
        lesw %es:RQ_COMMAND_LINE(%bx), %si
        # The driver's path ends at the first space or line end; the
        # argument text starts there.  Nothing else (not even a tab) ends the
        # path.
2:      lodsb %es:(%si), %al
        cmpb $' ', %al
        je 3f
        call line_end
        jne 2b
3:      decw %si
        # Only the first 126 characters after the path are looked at.
        movw $126, %cx
        call measure_text
        call run_tool
        # The INIT answer, as ANSWER_NOT_RESIDENT gives it, with 0 and the
        # status in AX: shorter than immediates.
        lesw request_header, %bx
        xorw %ax, %ax
        movw %ax, %es:RQ_BREAK_OFFSET(%bx)
        movw %cs, %es:RQ_BREAK_SEGMENT(%bx)
        movw %ax, device_attributes
        movw $STATUS_INIT_ANSWER, %ax
8:      movw %ax, %es:RQ_STATUS(%bx)
        popw %gs
        popw %fs
        popw %bp
        popw %di
        popw %si
        popw %es
        popw %ds
        popw %dx
        popw %cx
        popw %bx
        popw %ax
        popfw
        lretw

        .section .text.program_entry, "ax"
        .globl program_entry
program_entry:
        pushw %cs
        popw %ds
        cld
        movw $0x80, %si
        lodsb %es:(%si), %al            # ES = the PSP; the count; SI := 81h, the text
        # DOS never puts more than 127 there; a larger count would overrun
        # the tool's 128-byte buffer, so it is clamped.
        testb %al, %al
        jns 1f
        movb $127, %al
1:      cbtw                            # AH := 0, the count is below 128 now
        xchgw %ax, %cx
        call measure_text
        call run_tool
        decb %al                        # exit code = result - 1
        movb $0x4C, %ah
        int $0x21

# The argument text at ES:SI ends at the first CR, LF or NUL among its first
# CX characters, or after them when none of those is a line end: DOS promises
# a CR, but kernels and loaders end the line in each of these ways, and bytes
# past the end must never become arguments.  Leaves DX:SI and BP as run_tool
# takes them: DX := ES, BP := the length.
        .section .text.measure_text, "ax"
measure_text:
        xorw %bp, %bp
        movw %es, %dx
        jcxz 2f
1:      movb %es:(%bp,%si), %al
        call line_end
        je 2f
        incw %bp
        loop 1b
2:      ret

# ZF set when AL is CR, LF or NUL.
        .section .text.line_end, "ax"
line_end:
        cmpb $0x0D, %al
        je 1f
        cmpb $0x0A, %al
        je 1f
        testb %al, %al
1:      ret

# Both modes: DS = CS, argument text at DX:SI, its length in BP.  Clears the
# uninitialised data, runs tool_main on the private stack and comes back to
# the caller's stack with the result in AX and every upper half as it was.
        .section .text.run_tool, "ax"
run_tool:
        CLEAR_BSS
        SWITCH_TO_OWN_STACK
        pushal                          # the C++ code clobbers upper halves
        # tool_main (length, text): 32-bit slots pushed last to first, the
        # far text as offset then segment; the caller removes them.
        pushw %dx
        pushw %si
        movzwl %bp, %eax
        pushl %eax
        calll tool_main
        addw $8, %sp
        movw %ax, 28(%esp)              # the result comes back in AX
        popal
        SWITCH_TO_CALLER_STACK
        ret
