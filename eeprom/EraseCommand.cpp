#include "eeprom/EraseCommand.h"

#include "eeprom/ModeFixUp.h"
#include "eeprom/RandomSource.h"
#include "eeprom/RegionOutcome.h"
#include "eeprom/RegionTable.h"
#include "text/DisplayText.h"
#include "text/IdentityText.h"

#include <iterator>

namespace {

// One write; a failed one leaves its line in DeviceMemo and its status in the outcome.
bool Written(TPanes &panes, const TEepromDevice &device, uint16_t address, const std::vector<uint8_t> &data,
             TRegionOutcome &outcome) {
    const uint32_t status = WriteEeprom(device, address, data);
    if (status != 0) {
        const TEepromFailure failure = EraseFailure(status);
        panes.AppendDeviceLine(failure.Line);
        outcome.FailedStatus = failure.Status;
        return false;
    }
    ++outcome.PassesWritten;
    return true;
}

// The read-back check; a failed one leaves its line in DeviceMemo and its cause in the outcome.
bool Verified(TPanes &panes, const TEepromDevice &device, uint16_t address, const std::vector<uint8_t> &data,
              TRegionOutcome &outcome) {
    TEepromFailure failure;
    outcome.Verified = VerifyEeprom(device, address, data, failure);
    if (!outcome.Verified) {
        panes.AppendDeviceLine(failure.Line);
        outcome.FailedStatus = failure.Status;
        outcome.FailedAddress = failure.Address;
        outcome.DifferingBytes = failure.DifferingBytes;
    }
    return outcome.Verified;
}

void SetMode(TPanes &panes, uint8_t &mode, uint8_t value) {
    mode = value;
    panes.ReplaceDeviceLine(ModeIdentityLine, ModeLine(mode));
}

// The mode byte, read once after the bulk erase when start-up could not read it; shown on the
// mode line. A failed read leaves its line in DeviceMemo and its status in the outcome.
bool ReadUnknownMode(TPanes &panes, const TEepromDevice &device, uint8_t &mode) {
    std::vector<uint8_t> byte(1);
    TEepromFailure failure;
    if (!ReadEepromBytes(device, ModeByte, byte, "verify", failure)) {
        panes.AppendDeviceLine(failure.Line);
        TRegionOutcome outcome{TRegionBox::PlugAndPlay, {ModeByte, 1}};
        outcome.FailedStatus = failure.Status;
        panes.ModeFixUpFinished(outcome);
        return false;
    }
    SetMode(panes, mode, byte[0]);
    return true;
}

// Once the bulk area is erased and verified, the mode byte as ModeFixUpFor decides. The mode
// byte says what this command did: a Plug and Play region erased earlier in it holds 00
// (erased), while a box ticked after its step had passed changes nothing.
TEraseOutcome FixUpMode(TPanes &panes, const TEepromDevice &device, bool pnpErased, uint8_t &mode, bool &modeUnknown) {
    TModeFixUp step = ModeFixUpFor(pnpErased, true, modeUnknown ? std::nullopt : std::optional<uint8_t>(mode));
    if (step == TModeFixUp::ReadThenDecide) {
        if (panes.StopRequested())
            return TEraseOutcome::Stopped;
        if (!ReadUnknownMode(panes, device, mode))
            return TEraseOutcome::Failed;
        modeUnknown = false;
        step = ModeFixUpFor(pnpErased, true, mode);
    }
    if (step != TModeFixUp::SetPlain)
        return TEraseOutcome::Completed;
    if (panes.StopRequested())
        return TEraseOutcome::Stopped;
    const std::vector<uint8_t> plain{ModePlain};
    TRegionOutcome outcome{TRegionBox::PlugAndPlay, {ModeByte, 1}};
    const bool done =
        Written(panes, device, ModeByte, plain, outcome) && Verified(panes, device, ModeByte, plain, outcome);
    panes.ModeFixUpFinished(outcome);
    if (!done)
        return TEraseOutcome::Failed;
    SetMode(panes, mode, ModePlain);
    return TEraseOutcome::Completed;
}

TEraseOutcome EraseNamedRegion(TPanes &panes, const TEepromDevice &device, TRegionBox box) {
    if (panes.StopRequested())
        return TEraseOutcome::Stopped;
    const TRegionEntry &entry = RegionEntry(box);
    panes.AppendDeviceLine(std::string("Erasing ") + entry.Title + "...");
    return EraseRegion(panes, device, box, entry.Region);
}

// Each box is read when its step is reached: events processed during an earlier region may
// have changed it.
TEraseOutcome EraseRegions(TPanes &panes, const TEepromDevice &device, uint64_t &serialNumber, uint8_t &mode,
                           bool &modeUnknown) {
    bool pnpErased = false;
    if (panes.IsChecked(TRegionBox::PlugAndPlay)) {
        if (auto outcome = EraseNamedRegion(panes, device, TRegionBox::PlugAndPlay);
            outcome != TEraseOutcome::Completed)
            return outcome;
        SetMode(panes, mode, ModeErased);
        modeUnknown = false;
        pnpErased = true;
    }
    if (panes.IsChecked(TRegionBox::Bulk)) {
        if (auto outcome = EraseNamedRegion(panes, device, TRegionBox::Bulk); outcome != TEraseOutcome::Completed)
            return outcome;
        if (auto outcome = FixUpMode(panes, device, pnpErased, mode, modeUnknown); outcome != TEraseOutcome::Completed)
            return outcome;
    }
    if (panes.IsChecked(TRegionBox::Serial)) {
        if (auto outcome = EraseNamedRegion(panes, device, TRegionBox::Serial); outcome != TEraseOutcome::Completed)
            return outcome;
        serialNumber = 0;
        panes.ReplaceDeviceLine(SerialIdentityLine, SerialLine(serialNumber));
    }
    if (panes.IsChecked(TRegionBox::User))
        return EraseNamedRegion(panes, device, TRegionBox::User);
    return TEraseOutcome::Completed;
}

} // namespace

std::vector<uint8_t> RandomBytes(TPanes &panes, uint16_t address, uint16_t length) {
    std::vector<uint8_t> bytes(length);
    FillRandom(bytes.data(), bytes.size());
    if (panes.DebugVisible())
        panes.AppendDebugLine("@" + HexText(address, 4) + " := " + BytesToHex(bytes.data(), bytes.size()));
    return bytes;
}

namespace {

TEraseOutcome WritePasses(TPanes &panes, const TEepromDevice &device, TRegionBox box, TEepromRegion region,
                          TRegionOutcome &outcome) {
    for (std::size_t n = 0; n < std::size(ErasePasses); ++n) {
        if (n > 0) {
            // Between passes: paint the progress, let the user act, and honour a close.
            panes.ProcessPendingEvents();
            if (panes.StopRequested())
                return TEraseOutcome::Stopped;
        }
        const TErasePass &pass = ErasePasses[n];
        const std::vector<uint8_t> buffer = pass.Random ? RandomBytes(panes, region.Address, region.Length)
                                                        : std::vector<uint8_t>(region.Length, pass.Fill);
        panes.AppendDeviceLine(pass.ProgressLine);
        panes.PassStarted(box, static_cast<int>(n) + 1, ErasePassCount);
        if (!Written(panes, device, region.Address, buffer, outcome))
            return TEraseOutcome::Failed;
    }
    if (!Verified(panes, device, region.Address, std::vector<uint8_t>(region.Length, 0x00), outcome))
        return TEraseOutcome::Failed;
    return TEraseOutcome::Completed;
}

} // namespace

TEraseOutcome EraseRegion(TPanes &panes, const TEepromDevice &device, TRegionBox box, TEepromRegion region) {
    TRegionOutcome outcome{box, region};
    const TEraseOutcome result = WritePasses(panes, device, box, region, outcome);
    panes.RegionFinished(outcome);
    return result;
}

TEraseOutcome EraseCheckedRegions(TPanes &panes, const TVendorLibrary &library, uint32_t deviceIndex,
                                  uint64_t &serialNumber, uint8_t &mode, bool &modeUnknown) {
    if (panes.DebugVisible())
        panes.ClearDebug();
    const TEepromDevice device{library, deviceIndex};
    const TEraseOutcome outcome = EraseRegions(panes, device, serialNumber, mode, modeUnknown);
    if (outcome == TEraseOutcome::Completed)
        panes.AppendDeviceLine("Done.");
    return outcome;
}
