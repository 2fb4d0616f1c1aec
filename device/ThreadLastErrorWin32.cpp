#include "ThreadLastError.h"

#include <windows.h>

uint32_t ThreadLastErrorCode() { return GetLastError(); }

void SetThreadLastErrorCode(uint32_t code) { SetLastError(code); }
