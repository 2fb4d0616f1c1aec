#include "device/EntryCall.h"

TCallingConvention ConventionFromPoppedBytes(uint32_t poppedBytes, uint32_t argumentBytes) {
    if (argumentBytes == 0)
        return TCallingConvention::Unknown;
    if (poppedBytes == 0)
        return TCallingConvention::Cdecl;
    if (poppedBytes == argumentBytes)
        return TCallingConvention::Stdcall;
    // A callee that popped some other amount takes another number of arguments than this
    // binding passes; the call was still made safe by restoring the stack pointer.
    return TCallingConvention::Unknown;
}
