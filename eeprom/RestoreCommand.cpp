/*
 * Restores the ticked regions from a full-size EEPROM image in RegionTable order. Each region's
 * slice of the image is written with one request, read back against the same slice, and reported
 * to the panes. After a region verifies, its mode or serial identity line is refreshed. The size
 * check comes first, so slicing by region address cannot run past the image. A failed region or a
 * stop request ends the loop before "Done."
 */
#include "eeprom/RestoreCommand.h"

#include "eeprom/EepromAccess.h"
#include "eeprom/RegionOutcome.h"
#include "eeprom/RegionTable.h"
#include "text/DisplayText.h"
#include "text/IdentityText.h"

namespace {

TEraseOutcome RestoreRegion(TPanes &panes, const TEepromDevice &device, const TRegionEntry &entry,
                            const std::vector<uint8_t> &image) {
    // Example: the serial region takes image bytes 7664 through 7679 and writes them at address
    // 7664.
    const auto first = image.begin() + entry.Region.Address;
    const std::vector<uint8_t> bytes(first, first + entry.Region.Length);
    TRegionOutcome outcome{entry.Box, entry.Region};
    panes.AppendDeviceLine(std::string("Restoring ") + entry.Title + "...");
    panes.PassStarted(entry.Box, 1, RestorePassCount);
    TEepromFailure failure;
    if (const uint32_t status = WriteEeprom(device, entry.Region.Address, bytes); status != 0) {
        // Built the same way as the erase's write failure, but with "restore" as the activity.
        failure = {status, std::nullopt, "error " + HexText(status, 2) + " during restore", std::nullopt};
    } else {
        outcome.PassesWritten = 1;
        outcome.Verified = VerifyEeprom(device, entry.Region.Address, bytes, failure);
    }
    // Verified stays false after a failed write, so this one branch reports both a failed write
    // and a failed check.
    if (!outcome.Verified) {
        panes.AppendDeviceLine(failure.Line);
        outcome.FailedStatus = failure.Status;
        outcome.FailedAddress = failure.Address;
        outcome.DifferingBytes = failure.DifferingBytes;
    }
    panes.RegionFinished(outcome);
    return outcome.Verified ? TEraseOutcome::Completed : TEraseOutcome::Failed;
}

// The identity lines after a region came back: the mode byte is the image's, the serial
// number the device's own.
void UpdateIdentity(TPanes &panes, const TEepromDevice &device, TRegionBox box, const std::vector<uint8_t> &image,
                    uint64_t &serialNumber, uint8_t &mode, bool &modeUnknown) {
    if (box == TRegionBox::PlugAndPlay) {
        // The mode is taken from the image rather than read back, since the region just verified
        // equal to it.
        mode = image[ModeByte];
        modeUnknown = false;
        panes.ReplaceDeviceLine(ModeIdentityLine, ModeLine(mode));
    } else if (box == TRegionBox::Serial) {
        serialNumber = 0;
        // Zeroed first so the line shows 0 unless the call fills it in; the call's return status
        // is not looked at.
        device.Library.GetDeviceSerialNumber(device.DeviceIndex, &serialNumber);
        panes.ReplaceDeviceLine(SerialIdentityLine, SerialLine(serialNumber));
    }
}

} // namespace

TEraseOutcome RestoreCheckedRegions(TPanes &panes, const TVendorLibrary &library, uint32_t deviceIndex,
                                    const std::vector<uint8_t> &image, uint64_t &serialNumber, uint8_t &mode,
                                    bool &modeUnknown) {
    if (image.size() != EEPROMSize) {
        panes.AppendDeviceLine("the image holds " + DecimalText(static_cast<uint32_t>(image.size())) + " bytes, not " +
                               DecimalText(EEPROMSize));
        return TEraseOutcome::Failed;
    }
    const TEepromDevice device{library, deviceIndex};
    for (const TRegionEntry &entry : RegionTable) {
        if (!panes.IsChecked(entry.Box))
            continue;
        // Checked for each ticked region, so a close between regions stops the command before the
        // next write.
        if (panes.StopRequested())
            return TEraseOutcome::Stopped;
        if (const TEraseOutcome outcome = RestoreRegion(panes, device, entry, image);
            outcome != TEraseOutcome::Completed)
            return outcome;
        UpdateIdentity(panes, device, entry.Box, image, serialNumber, mode, modeUnknown);
    }
    panes.AppendDeviceLine("Done.");
    return TEraseOutcome::Completed;
}
