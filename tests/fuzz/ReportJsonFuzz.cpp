// The JSON report of an erase or a restore, with hostile texts: any bytes as the device's name,
// its serial and mode texts, the command line, the operator and the note, the host's name, the
// line that ended the command and every file name; any regions and outcomes. The report must
// always be valid UTF-8 and parse as JSON, give back each text that was UTF-8 unchanged and
// the device name's bytes in hex, and list the regions in the order the commands handle them.

#include "cli/ErasureReport.h"
#include "eeprom/RegionTable.h"
#include "tests/fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Strict UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool ValidUtf8(const std::string &text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (at + length > text.size())
            return false;
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3Fu);
        }
        const uint32_t shortest = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at += length;
    }
    return true;
}

// A text that is UTF-8 comes back as it was; any other comes back as valid UTF-8 (checked
// for the whole report), each invalid byte replaced.
void CheckText(const nlohmann::json &json, const char *key, const std::string &given) {
    FUZZ_CHECK(json.contains(key) && json[key].is_string());
    if (ValidUtf8(given))
        FUZZ_CHECK(json[key].get<std::string>() == given);
}

std::string LowerHex(const std::string &bytes) {
    std::string text;
    for (const char c : bytes) {
        text += "0123456789abcdef"[static_cast<unsigned char>(c) >> 4];
        text += "0123456789abcdef"[static_cast<unsigned char>(c) & 0x0F];
    }
    return text;
}

TRegionOutcome Outcome(FuzzedDataProvider &data, TRegionBox box, TEepromRegion region) {
    TRegionOutcome outcome(box, region);
    outcome.PassesWritten = data.ConsumeIntegralInRange(0, 4);
    outcome.Verified = data.ConsumeBool();
    if (data.ConsumeBool())
        outcome.FailedStatus = data.ConsumeIntegral<uint32_t>();
    if (data.ConsumeBool())
        outcome.FailedAddress = data.ConsumeIntegral<uint16_t>();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    TErasureReport report;
    const bool erase = data.ConsumeBool();
    report.Command = erase ? "erase" : "restore";
    report.PassesAsked = erase ? 4 : 1;
    report.Result = data.PickValueInArray({"erased", "restored", "failed", "stopped"});
    report.ExitStatus = data.PickValueInArray({0, 1, 2, 130, 143});
    report.StartTime = UtcNow();
    report.EndTime.Milliseconds = report.StartTime.Milliseconds + data.ConsumeIntegralInRange<int64_t>(0, 86'400'000);
    const uint8_t chosen = data.ConsumeIntegral<uint8_t>();
    for (const TRegionEntry &entry : RegionTable) {
        if ((chosen >> static_cast<int>(entry.Box) & 1) == 0)
            continue;
        report.Regions.insert(entry.Box);
        if (data.ConsumeBool())
            report.Outcomes.push_back(Outcome(data, entry.Box, entry.Region));
    }
    if (data.ConsumeBool())
        report.ModeFixUp = Outcome(data, TRegionBox::PlugAndPlay, {0, 1});
    // What the device, the user, the host and the file system hand over: any bytes.
    const int arguments = data.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < arguments; ++i)
        report.CommandLine.push_back(data.ConsumeRandomLengthString(40));
    report.DeviceName = data.ConsumeRandomLengthString(300);
    report.SerialTextBefore = data.ConsumeRandomLengthString(40);
    report.SerialTextAfter = data.ConsumeRandomLengthString(40);
    report.ModeTextBefore = data.ConsumeRandomLengthString(20);
    report.ModeTextAfter = data.ConsumeRandomLengthString(20);
    report.FailureLine = data.ConsumeRandomLengthString(100);
    report.Operator = data.ConsumeRandomLengthString(40);
    report.Note = data.ConsumeRandomLengthString(100);
    report.Host = data.ConsumeRandomLengthString(64);
    report.LibraryPath = data.ConsumeRandomLengthString(200);
    report.RestoredFrom = data.ConsumeRandomLengthString(100);
    report.BackupSha256 = data.ConsumeRandomLengthString(64);
    report.BackupPath = data.ConsumeRemainingBytesAsString();

    const std::string text = ReportJson(report);
    FUZZ_CHECK(ValidUtf8(text));
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    FUZZ_CHECK(!json.is_discarded() && json.is_object());

    CheckText(json, "device", report.DeviceName);
    FUZZ_CHECK(json["device_hex"] == LowerHex(report.DeviceName));
    CheckText(json, "serial_text_before", report.SerialTextBefore);
    CheckText(json, "serial_text_after", report.SerialTextAfter);
    CheckText(json, "mode_text_before", report.ModeTextBefore);
    CheckText(json, "mode_text_after", report.ModeTextAfter);
    CheckText(json, "host", report.Host);
    FUZZ_CHECK(json["command_line"].is_array() && json["command_line"].size() == report.CommandLine.size());
    for (std::size_t i = 0; i < report.CommandLine.size(); ++i)
        if (ValidUtf8(report.CommandLine[i]))
            FUZZ_CHECK(json["command_line"][i] == report.CommandLine[i]);
    // Present exactly when given.
    const std::pair<const char *, const std::string *> optional[] = {{"operator", &report.Operator},
                                                                     {"note", &report.Note},
                                                                     {"backup", &report.BackupPath},
                                                                     {"image", &report.RestoredFrom},
                                                                     {"failure", &report.FailureLine}};
    for (const auto &[key, given] : optional) {
        FUZZ_CHECK(json.contains(key) == !given->empty());
        if (!given->empty())
            CheckText(json, key, *given);
    }
    FUZZ_CHECK(json["command"] == report.Command && json["result"] == report.Result);
    FUZZ_CHECK(json["exit_status"] == report.ExitStatus);
    FUZZ_CHECK(json.contains("mode_fixup") == report.ModeFixUp.has_value());

    FUZZ_CHECK(json["regions"].is_array() && json["regions"].size() == report.Regions.size());
    std::size_t at = 0;
    for (const TRegionEntry &entry : RegionTable) {
        if (report.Regions.count(entry.Box) == 0)
            continue;
        const nlohmann::json &region = json["regions"][at++];
        FUZZ_CHECK(region["name"] == RegionName(entry.Box));
        FUZZ_CHECK(region["first_address"] == entry.Region.Address && region["length"] == entry.Region.Length);
    }
    return 0;
}
