// The call of EntryCall.h for 32-bit x86, in assembly because it must move the stack pointer
// itself. EBP, which every convention makes the callee preserve, holds the frame; ESI and EDI,
// preserved too, hold the words and the stack pointer at the call.
#include "device/EntryCall.h"

asm(R"(
    .text
    .globl vorlix_call_entry_any_convention
vorlix_call_entry_any_convention:
    pushl %ebp
    movl  %esp, %ebp
    pushl %esi
    pushl %edi
    movl  8(%ebp), %edx           # entry
    movl  12(%ebp), %esi          # words
    movl  16(%ebp), %ecx          # count
    # Lower the stack pointer so that it is 16-byte aligned once the words are pushed.
    leal  0(,%ecx,4), %eax
    movl  %esp, %edi
    subl  %eax, %edi
    andl  $-16, %edi
    addl  %eax, %edi
    movl  %edi, %esp
    # The words right to left, as both conventions pass them.
1:  testl %ecx, %ecx
    jz    2f
    pushl -4(%esi,%ecx,4)
    decl  %ecx
    jmp   1b
2:  movl  %esp, %edi              # the stack pointer at the call
    call  *%edx
    movl  %esp, %ecx
    subl  %edi, %ecx              # what the callee popped
    movl  20(%ebp), %edx
    movl  %ecx, (%edx)
    # Back to the frame, whatever the callee left: the saved ESI and EDI lie just below EBP.
    leal  -8(%ebp), %esp
    popl  %edi
    popl  %esi
    popl  %ebp
    ret
)");
