/*
 * Implements the held device over a library reference and the front end's own record. Open detects
 * the device and Adopt reads its identity into the record. Erase and Restore hand the record's
 * serial, mode and mode-read flag to the commands and then re-render its texts. Dump and ReadImage
 * only read the record's index.
 */
#include "session/HeldDevice.h"

#include "eeprom/DumpCommand.h"
#include "eeprom/RestoreCommand.h"
#include "session/DeviceIdentity.h"
#include "session/IdentityLines.h"

bool THeldDevice::Open(const TRetryQuestion &askRetry) {
    const std::optional<uint32_t> index = DetectDevice(library_, askRetry);
    if (!index)
        return false;
    Adopt(*index);
    return true;
}

void THeldDevice::Adopt(uint32_t index) { ReadDeviceIdentity(library_, index, record_); }

// The global qualifier reaches the free function of the same name, not this member.
std::vector<std::string> THeldDevice::IdentityLines() const { return ::IdentityLines(record_); }

void THeldDevice::InsertIdentityLines(TPanes &panes) const { ::InsertIdentityLines(panes, record_); }

TEraseOutcome THeldDevice::Erase(TPanes &panes) {
    const TEraseOutcome outcome = EraseCheckedRegions(panes, library_, record_.DeviceIndex, record_.SerialNumber,
                                                      record_.Mode, record_.ModeReadFailed);
    // Re-rendering here keeps SerialText and ModeText in step with the values the erase left.
    RenderDeviceTexts(record_);
    return outcome;
}

TEraseOutcome THeldDevice::Restore(TPanes &panes, const std::vector<uint8_t> &image) {
    const TEraseOutcome outcome = RestoreCheckedRegions(panes, library_, record_.DeviceIndex, image,
                                                        record_.SerialNumber, record_.Mode, record_.ModeReadFailed);
    RenderDeviceTexts(record_);
    return outcome;
}

void THeldDevice::Dump(TPanes &panes) const { DumpEeprom(panes, library_, record_.DeviceIndex); }

bool THeldDevice::ReadImage(std::vector<uint8_t> &image, const std::string &activity, TEepromFailure &failure) const {
    return ReadWholeEeprom(Eeprom(), image, activity, failure);
}

bool OpenHeldDevice(TPanes &panes, THeldDevice &device, const TRetryQuestion &askRetry, bool debugMode) {
    // A false answer leaves the panes untouched.
    if (!device.Open(askRetry))
        return false;
    panes.ProcessPendingEvents();
    device.InsertIdentityLines(panes);
    if (debugMode)
        panes.ShowDebug();
    return true;
}
