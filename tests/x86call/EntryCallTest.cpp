// The binding's call on 32-bit x86 (EntryCall.h) against callees of every argument shape the
// vendor entries have, each built __cdecl and __stdcall: the callee gets every argument, the
// caller gets the result and the popped bytes, and the stack pointer and the registers the
// caller relies on come back as they were, whoever popped the arguments, also from a callee
// that pops more than it was passed.

#include "device/EntryCall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Calls VorlixCallEntryAnyConvention from a frame of its own with known values in EBX, ESI and
// EDI, and sets *damage to what did not come back: 1 the stack pointer, 2 EBX, 4 ESI, 8 EDI.
extern "C" uint32_t CheckedEntryCall(const void *entry, const uint32_t *words, uint32_t count, uint32_t *poppedBytes,
                                     uint32_t *damage) __asm__("vorlix_test_checked_entry_call");

asm(R"(
    .text
    .globl vorlix_test_checked_entry_call
vorlix_test_checked_entry_call:
    pushl %ebp
    movl  %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl  $0x5EB05EB0, %ebx
    movl  $0x5E15E150, %esi
    movl  $0xED15ED10, %edi
    pushl 20(%ebp)
    pushl 16(%ebp)
    pushl 12(%ebp)
    pushl 8(%ebp)
    call  vorlix_call_entry_any_convention
    xorl  %ecx, %ecx
    leal  -28(%ebp), %edx
    cmpl  %edx, %esp
    je    1f
    orl   $1, %ecx
1:  cmpl  $0x5EB05EB0, %ebx
    je    2f
    orl   $2, %ecx
2:  cmpl  $0x5E15E150, %esi
    je    3f
    orl   $4, %ecx
3:  cmpl  $0xED15ED10, %edi
    je    4f
    orl   $8, %ecx
4:  movl  24(%ebp), %edx
    movl  %ecx, (%edx)
    leal  -12(%ebp), %esp
    popl  %edi
    popl  %esi
    popl  %ebx
    popl  %ebp
    ret
)");

namespace {

// What the last callee received: each argument as a stack word, and whether its first argument
// lay on a 16-byte boundary.
std::vector<uint32_t> Received;
bool FirstArgumentAligned = false;

template <typename T> uint32_t Word(T value) {
    if constexpr (std::is_pointer_v<T>)
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
    else
        return static_cast<uint32_t>(value);
}

template <typename First, typename... Rest> uint32_t Record(const First &first, Rest... rest) {
    FirstArgumentAligned = reinterpret_cast<uintptr_t>(&first) % 16 == 0;
    Received = {Word(first), Word(rest)...};
    return 0xC0DE0000u + static_cast<uint32_t>(Received.size());
}

#define VORLIX_CALLEES(convention, suffix)                                                                             \
    uint32_t convention NoArguments##suffix() {                                                                        \
        Received = {};                                                                                                 \
        return 0xC0DE0000u;                                                                                            \
    }                                                                                                                  \
    uint32_t convention Index##suffix(uint32_t index) { return Record(index); }                                        \
    uint32_t convention Serial##suffix(uint32_t index, uint64_t *serial) {                                             \
        *serial = 0x5A170C9321E47B08u;                                                                                 \
        return Record(index, serial);                                                                                  \
    }                                                                                                                  \
    uint32_t convention Query##suffix(uint32_t index, void *r1, uint32_t *size, char *name, void *r2, void *r3) {      \
        return Record(index, r1, size, name, r2, r3);                                                                  \
    }                                                                                                                  \
    uint32_t convention Read##suffix(uint32_t index, uint8_t request, uint16_t value, uint16_t field, uint32_t *size,  \
                                     uint8_t *buffer) {                                                                \
        return Record(index, request, value, field, size, buffer);                                                     \
    }                                                                                                                  \
    uint32_t convention Write##suffix(uint32_t index, uint8_t request, uint16_t value, uint16_t field, uint32_t size,  \
                                      const uint8_t *data) {                                                           \
        return Record(index, request, value, field, size, data);                                                       \
    }                                                                                                                  \
    /* Takes one argument more than the binding passes: it pops 8 bytes after a 4-byte call. */                        \
    uint32_t convention Greedy##suffix(uint32_t index, uint32_t) { return Record(index); }

extern "C" {
VORLIX_CALLEES(__attribute__((cdecl)), Cdecl)
VORLIX_CALLEES(__attribute__((stdcall)), Stdcall)
}

struct TShape {
    std::string Name;
    const void *Cdecl;
    const void *Stdcall;
    std::vector<uint32_t> Words;
};

uint64_t SerialOut = 0;
uint32_t SizeOut = 0;
char NameOut[260];
uint8_t Buffer[8];

uint32_t Address(const void *pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

std::vector<TShape> Shapes() {
    // Small integers in their full words, as the binding passes them: request 0xA2, address
    // 0x1DF0, index field 0, 8192 bytes.
    return {
        {"GetDevices",
         reinterpret_cast<const void *>(&NoArgumentsCdecl),
         reinterpret_cast<const void *>(&NoArgumentsStdcall),
         {}},
        {"ResolveDeviceIndex",
         reinterpret_cast<const void *>(&IndexCdecl),
         reinterpret_cast<const void *>(&IndexStdcall),
         {0xFFFFFFFDu}},
        {"GetDeviceSerialNumber",
         reinterpret_cast<const void *>(&SerialCdecl),
         reinterpret_cast<const void *>(&SerialStdcall),
         {7, Address(&SerialOut)}},
        {"QueryDeviceInfo",
         reinterpret_cast<const void *>(&QueryCdecl),
         reinterpret_cast<const void *>(&QueryStdcall),
         {31, 0, Address(&SizeOut), Address(NameOut), 0, 0}},
        {"GenericVendorRead",
         reinterpret_cast<const void *>(&ReadCdecl),
         reinterpret_cast<const void *>(&ReadStdcall),
         {1, 0xA2, 0x1DF0, 0, Address(&SizeOut), Address(Buffer)}},
        {"GenericVendorWrite",
         reinterpret_cast<const void *>(&WriteCdecl),
         reinterpret_cast<const void *>(&WriteStdcall),
         {0xFFFFFFFFu, 0xA2, 0xFFFF, 0x8000, 8192, Address(Buffer)}},
    };
}

TEST(EntryCall, EveryShapeInBothConventionsGetsItsArgumentsAndLeavesTheStackAsItWas) {
    for (const TShape &shape : Shapes()) {
        for (const bool stdcall : {false, true}) {
            SCOPED_TRACE(shape.Name + (stdcall ? " stdcall" : " cdecl"));
            SerialOut = 0;
            Received = {0xDEAD};
            uint32_t popped = 0xFFFF;
            uint32_t damage = 0xFFFF;
            const uint32_t result = CheckedEntryCall(stdcall ? shape.Stdcall : shape.Cdecl, shape.Words.data(),
                                                     static_cast<uint32_t>(shape.Words.size()), &popped, &damage);
            const uint32_t argumentBytes = static_cast<uint32_t>(4 * shape.Words.size());
            EXPECT_EQ(damage, 0u);
            EXPECT_EQ(result, 0xC0DE0000u + shape.Words.size());
            EXPECT_EQ(Received, shape.Words);
            EXPECT_EQ(popped, stdcall ? argumentBytes : 0u);
            if (!shape.Words.empty()) {
                EXPECT_TRUE(FirstArgumentAligned) << "the stack is not 16-byte aligned at the call";
            }
            EXPECT_EQ(ConventionFromPoppedBytes(popped, argumentBytes), shape.Words.empty()
                                                                            ? TCallingConvention::Unknown
                                                                        : stdcall ? TCallingConvention::Stdcall
                                                                                  : TCallingConvention::Cdecl);
            // The callee wrote through the pointer it was passed.
            if (shape.Name == "GetDeviceSerialNumber") {
                EXPECT_EQ(SerialOut, 0x5A170C9321E47B08u);
            }
        }
    }
}

TEST(EntryCall, ACalleeThatPopsMoreThanItWasPassedLeavesTheStackAsItWas) {
    const uint32_t words[] = {42};
    for (const void *entry :
         {reinterpret_cast<const void *>(&GreedyCdecl), reinterpret_cast<const void *>(&GreedyStdcall)}) {
        uint32_t popped = 0xFFFF;
        uint32_t damage = 0xFFFF;
        EXPECT_EQ(CheckedEntryCall(entry, words, 1, &popped, &damage), 0xC0DE0001u);
        EXPECT_EQ(damage, 0u);
        EXPECT_EQ(Received, std::vector<uint32_t>{42});
        if (entry == reinterpret_cast<const void *>(&GreedyStdcall)) {
            EXPECT_EQ(popped, 8u);
            EXPECT_EQ(ConventionFromPoppedBytes(popped, 4), TCallingConvention::Unknown);
        }
    }
}

TEST(EntryCall, ManyCallsInARowLeaveTheStackAsItWas) {
    // A leak of even one word per call would run far off the frame over this many calls.
    const uint32_t words[] = {1, 0xA2, 0x1DF0, 0, Address(&SizeOut), Address(Buffer)};
    uint32_t damage = 0;
    for (int call = 0; call < 100000 && damage == 0; ++call) {
        uint32_t popped = 0;
        CheckedEntryCall(call % 2 ? reinterpret_cast<const void *>(&ReadStdcall)
                                  : reinterpret_cast<const void *>(&ReadCdecl),
                         words, 6, &popped, &damage);
    }
    EXPECT_EQ(damage, 0u);
}

} // namespace
