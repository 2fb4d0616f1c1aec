#include "tests/eeprom/RecordingPanes.h"

namespace {

const char *const CautionLines[] = {
    "The Plug & Play region consists of ",
    "8 bytes. If erased the unit will ",
    "cease functioning. If these 8 bytes ",
    "had been modified, the unit would ",
    "not work \"correctly\", so it is ",
    "unlikely necessary to erase.",
    "",
};

} // namespace

TRecordingPanes::TRecordingPanes(const std::string &serialText, const std::string &modeText) {
    DeviceLines = {"Found TARQO USB-EE Simulated Device", "SN: " + serialText, "EEPROM Mode: " + modeText, ""};
    DeviceLines.insert(DeviceLines.end(), std::begin(CautionLines), std::end(CautionLines));
    StartLineCount = DeviceLines.size();
}

void TRecordingPanes::InsertDeviceLine(int n, const std::string &line) {
    DeviceLines.insert(DeviceLines.begin() + n, line);
}

void TRecordingPanes::ProcessPendingEvents() {
    ++EventRounds;
    if (OnEvents)
        OnEvents(*this);
}

std::vector<std::string> TRecordingPanes::Progress() const {
    return {DeviceLines.begin() + static_cast<std::ptrdiff_t>(StartLineCount), DeviceLines.end()};
}
