/*
 * Keeps every pane call in plain vectors and flags for a test to read back. The constructor fills
 * DeviceLines as the window leaves them after start-up and records their count, so Progress
 * returns only the lines appended after that.
 */
#include "tests/eeprom/RecordingPanes.h"

#include "tests/support/CautionLines.h"

TRecordingPanes::TRecordingPanes(const std::string &serialText, const std::string &modeText) {
    DeviceLines = {"Found TARQO USB-EE Simulated Device", "SN: " + serialText, "EEPROM Mode: " + modeText, ""};
    DeviceLines.insert(DeviceLines.end(), CautionLines.begin(), CautionLines.end());
    // Counted after the caution lines, so Progress starts just below them.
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
