# quietcon's frame: device "QUIETCON".  Differs from hwpoke's: every request
# code runs the tool, the answer also sets units to 0, the saved register
# order is the other way round, there is no argument text and no
# uninitialised data, and the program always exits with 0.  Its stack is the
# 128 bytes after the image, addressed from the image's own segment (SS = CS)
# as the C++ code needs.
        .include "frame.inc"

        DEVICE_HEADER (ATTR_CHARACTER_DEVICE | 0x0004), "QUIETCON"
        FRAME_VARIABLES
        STRATEGY_ROUTINE

        .section .text.dev_interrupt, "ax"
        .globl dev_interrupt
dev_interrupt:
        pushw %ax
        pushw %bx
        pushw %cx
        pushw %dx
        pushw %di
        pushw %si
        pushw %es
        pushw %ds
        pushw %bp
        pushw %fs                       # the tool reads the BIOS data through FS
        pushfw
        pushw %cs
        popw %ds
        SWITCH_TO_OWN_STACK
        pushal                          # the C++ code clobbers upper halves
        pushw %cs
        popw %es
        cld
        calll toggle_mute
        popal
        SWITCH_TO_CALLER_STACK
        ANSWER_NOT_RESIDENT
        movb $0, %es:RQ_UNITS(%bx)
        popfw
        popw %fs
        popw %bp
        popw %ds
        popw %es
        popw %si
        popw %di
        popw %dx
        popw %cx
        popw %bx
        popw %ax
        lretw

        .section .text.program_entry, "ax"
        .globl program_entry
program_entry:
        movw %cs, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ax, %ss                   # DOS set SS:SP here already; this
        movl $__stack_top, %esp         # also clears the upper half of ESP
        cld
        calll toggle_mute
        movw $0x4C00, %ax
        int $0x21
