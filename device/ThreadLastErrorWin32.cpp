/*
 * Carries the last-error code through GetLastError and SetLastError. Its words come from the
 * system's message table through FormatMessage, which allocates the buffer that LocalFree
 * releases.
 */
#include "device/ThreadLastError.h"

#include "device/SystemMessage.h"

#include <windows.h>

uint32_t ThreadLastErrorCode() { return GetLastError(); }

void SetThreadLastErrorCode(uint32_t code) { SetLastError(code); }

std::string SystemErrorText(uint32_t code) {
    char *text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    // A code with no system message reads "error 12345".
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    // Trailing line ends, spaces and full stops are cut so that a sentence can follow, as in a
    // load failure's "error N: words. Vorlix looks for ...".
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

std::string SystemErrorText(uint32_t code, const std::string &insert) {
    char *text = nullptr;
    // The inserts are filled here, not by FormatMessage, which would read arguments the message
    // names whatever their number.
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    const std::string message =
        length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    // Here the trimming is left to ExpandMessageInserts, after the inserts are filled.
    return ExpandMessageInserts(message, insert);
}
