/*
 * Turns a system message into one line by copying it character by character and replacing each
 * insert sequence as it is met.
 */
#include "device/SystemMessage.h"

#include <cctype>

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

std::string ExpandMessageInserts(const std::string &message, const std::string &insert) {
    std::string text;
    for (std::size_t i = 0; i < message.size(); ++i) {
        // A % as the last character is kept as it stands.
        if (message[i] != '%' || i + 1 == message.size()) {
            text += message[i];
            continue;
        }
        const char next = message[i + 1];
        if (next == '0')
            break;
        if (IsDigit(next)) {
            // An insert number has one or two digits: "%123" gives the insert followed by 3.
            std::size_t end = i + 2;
            if (end < message.size() && IsDigit(message[end]))
                ++end;
            // A !format! part belongs to the insert.
            if (end < message.size() && message[end] == '!') {
                const std::size_t close = message.find('!', end + 1);
                if (close != std::string::npos)
                    end = close + 1;
            }
            text += insert;
            // One before the sequence's end, as the loop's increment steps past it.
            i = end - 1;
        } else if (next == 'n' || next == 'r' || next == 't') {
            text += ' ';
            ++i;
        } else {
            // %%, %. and %! stand for the character itself.
            text += next;
            ++i;
        }
    }
    // E.g. "File %1!s! not found.%0" with "a.dll" gives "File a.dll not found".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}
