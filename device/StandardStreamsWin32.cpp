#include "device/StandardStreams.h"

#include <windows.h>

#include <initializer_list>

namespace {

// A handle the process was given but does not hold (a parent's that was not inherited) is
// only a number, which a file opened later may get.
bool HandleIsHeld(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    SetLastError(NO_ERROR);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

} // namespace

bool KeepStandardStreams() {
    for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        // No handle is ever null, so nothing opened later can stand in for a cleared one.
        if (!HandleIsHeld(GetStdHandle(stream)))
            SetStdHandle(stream, nullptr);
    }
    return true;
}
