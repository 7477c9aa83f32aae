# hwpoke's frame: device "VGA$", serves INIT only, runs the tool on a private
# stack in both modes and hands it the argument text.
        .include "frame.inc"

        DEVICE_HEADER ATTR_CHARACTER_DEVICE, "VGA$    "
        FRAME_VARIABLES
        STRATEGY_ROUTINE

# Calls tool_main(length = CX, text = DX:SI) on the private stack; result in AX.
        .macro CALL_TOOL
        movw %cs, %ax
        movw %ax, %es
        pushw %dx                       # far pointer: segment above offset
        pushw %si
        movzwl %cx, %ecx
        pushl %ecx
        calll tool_main
        addl $8, %esp
        .endm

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
        movw %cs, %ax
        movw %ax, %ds
        lesw request_header, %bx
        cmpb $CMD_INIT, %es:RQ_COMMAND(%bx)
        je 1f
        movw $STATUS_NOT_SUPPORTED, %es:RQ_STATUS(%bx)
        jmp 9f
1:      CLEAR_BSS
        SWITCH_TO_OWN_STACK
        pushal                          # the C++ code clobbers upper halves
        lesw request_header, %bx
        lesw %es:RQ_COMMAND_LINE(%bx), %si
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
        # or 126 when none of them is a CR.
3:      xorw %cx, %cx
        movw %si, %di
4:      cmpb $0x0D, %es:(%di)
        je 5f
        incw %di
        incw %cx
        cmpw $127, %cx
        jb 4b
        movw $126, %cx
5:      movw %es, %dx
        CALL_TOOL
        popal
        SWITCH_TO_CALLER_STACK
        ANSWER_NOT_RESIDENT
9:      popw %bp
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
        movw %cs, %ax
        movw %ax, %ds
        CLEAR_BSS
        SWITCH_TO_OWN_STACK
        movw %dx, %es
        movzbw %es:0x80, %cx
        # DOS never puts more than 127 there; a larger count would overrun
        # the tool's 128-byte buffer, so it is clamped.
        cmpw $127, %cx
        jbe 1f
        movw $127, %cx
1:      movw $0x81, %si
        CALL_TOOL
        SWITCH_TO_CALLER_STACK
        decb %al                        # exit code = result - 1
        movb $0x4C, %ah
        int $0x21
