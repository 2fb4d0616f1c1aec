#pragma once

#include <cstdint>

// How the binding calls the vendor library's entries on 32-bit x86, where a library may use
// __stdcall (the callee pops its arguments) or __cdecl (the caller pops them) and nothing in the
// library says which. Both push the same 32-bit words right to left and leave the result in
// EAX, so one call serves both: it keeps the stack pointer in a register the callee must
// preserve, pushes the words, calls, notes how far the callee moved the stack pointer, and then
// restores it from that register, whatever the callee popped. Elsewhere (x86-64, Linux) each
// platform has one convention and the entries are called through their typed pointers.
#if defined(__i386__)
#define VORLIX_ENTRY_CALL_ANY_CONVENTION 1

// Calls entry with count words (the first is the leftmost argument), the stack aligned to 16
// bytes at the call; returns its EAX and sets poppedBytes to the bytes the callee took off the
// stack on return: 0 for __cdecl, 4 * count for __stdcall.
extern "C" uint32_t VorlixCallEntryAnyConvention(const void *entry, const uint32_t *words, uint32_t count,
                                                 uint32_t *poppedBytes) __asm__("vorlix_call_entry_any_convention");
#endif

// The calling convention that a call's popped bytes show. No arguments show nothing: both
// conventions then pop nothing.
enum class TCallingConvention { Unknown, Cdecl, Stdcall };
TCallingConvention ConventionFromPoppedBytes(uint32_t poppedBytes, uint32_t argumentBytes);
