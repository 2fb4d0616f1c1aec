/*
 * Reads the whole EEPROM with one vendor request into a zeroed buffer. It appends the bytes to
 * memoDebug as spaced hex, or the status as a two-digit hex error line.
 */
#include "eeprom/DumpCommand.h"

#include "eeprom/EepromMap.h"
#include "text/DisplayText.h"

#include <vector>

void DumpEeprom(TPanes &panes, const TVendorLibrary &library, uint32_t deviceIndex) {
    panes.ShowDebug();
    // Zero-filled, so bytes a short read leaves out show as 00.
    std::vector<uint8_t> buffer(EEPROMSize, 0);
    uint32_t size = EEPROMSize;
    // The size returned is not checked, so a short read still prints all EEPROMSize bytes.
    const uint32_t status = library.GenericVendorRead(deviceIndex, EEPROMRequest, 0, 0, &size, buffer.data());
    if (status == 0)
        panes.AppendDebugLine(BytesToHex(buffer.data(), buffer.size()));
    else
        panes.AppendDebugLine("error " + HexText(status, 2) + " during dump");
}
