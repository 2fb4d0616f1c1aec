#include "cli/SystemLog.h"

namespace {

// A text between double quotes, with a quote or a backslash in it escaped, so that a serial
// text or a path with spaces stays one field; control bytes become \xHH.
std::string Quoted(const std::string &text) {
    static const char Digits[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            quoted += "\\x";
            quoted += Digits[byte >> 4];
            quoted += Digits[byte & 0xf];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

} // namespace

std::string SystemLogText(const TSystemLogEntry &entry) {
    std::string text = entry.Command + " " + entry.Result +
                       ": record_id=" + (entry.RecordId.empty() ? std::string("-") : entry.RecordId) +
                       " serial_text=" + Quoted(entry.SerialText) + " result=" + entry.Result;
    text += " report=" + (entry.ReportPath.empty() ? std::string("-") : Quoted(entry.ReportPath));
    text += " report_sha256=" + (entry.ReportSha256.empty() ? std::string("-") : entry.ReportSha256);
    return text;
}
