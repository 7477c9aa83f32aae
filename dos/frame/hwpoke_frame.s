# hwpoke's frame: device "VGA$", serves INIT only, runs the tool on a private
# stack in both modes and hands it the argument text.
        .include "frame.inc"

        DEVICE_HEADER ATTR_CHARACTER_DEVICE, "VGA$    "
        FRAME_VARIABLES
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
        cmpb $CMD_INIT, %es:RQ_COMMAND(%bx)
        je 1f
        movw $STATUS_NOT_SUPPORTED, %es:RQ_STATUS(%bx)
        jmp 9f
1:      lesw %es:RQ_COMMAND_LINE(%bx), %si
        # The driver's path ends at the first space or CR; the argument text
        # starts there.  Nothing else (not even a tab) ends the path.
2:      movb %es:(%si), %al
        cmpb $' ', %al
        je 3f
        cmpb $0x0D, %al
        je 3f
        incw %si
        jmp 2b
        # Length: the characters before the first CR among the first 127,
        # or 126 when none of them is a CR.  A CR at index k leaves CX at
        # 126 - k after the scan, no CR leaves it at 0: 126 - CX either way.
3:      movw %si, %di
        movw $127, %cx
        movb $0x0D, %al
        repne scasb
        negw %cx
        addw $126, %cx
        movw %es, %dx
        call run_tool
        ANSWER_NOT_RESIDENT
9:      popw %gs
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
        movw %es, %dx                   # the PSP
        pushw %cs
        popw %ds
        movzbw %es:0x80, %cx
        # DOS never puts more than 127 there; a larger count would overrun
        # the tool's 128-byte buffer, so it is clamped.
        cmpw $127, %cx
        jbe 1f
        movw $127, %cx
1:      movw $0x81, %si
        call run_tool
        decb %al                        # exit code = result - 1
        movb $0x4C, %ah
        int $0x21

# Both modes: DS = CS, argument text at DX:SI, its length in CX.  Clears the
# uninitialised data, runs tool_main on the private stack and comes back to
# the caller's stack with the result in AX and every upper half as it was.
        .section .text.run_tool, "ax"
run_tool:
        movw %cx, %bp
        CLEAR_BSS
        SWITCH_TO_OWN_STACK
        pushal                          # the C++ code clobbers upper halves
        # tool_main takes its arguments in registers: EAX the length,
        # EDX the far pointer (segment in the upper half).
        movzwl %bp, %eax
        pushw %dx
        pushw %si
        popl %edx
        calll tool_main
        movw %ax, 28(%esp)              # the result comes back in AX
        popal
        SWITCH_TO_CALLER_STACK
        ret
