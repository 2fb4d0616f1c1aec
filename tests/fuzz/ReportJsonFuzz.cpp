// The JSON report of an erase or a restore, with hostile device texts and file names: any bytes
// as the device's name, its serial and mode texts, the line that ended the command, the
// library's and the backup's paths; any regions and outcomes. The report must always be valid
// UTF-8 and parse as JSON, and give each device text back byte for byte (as the character of
// that code) and the regions in the order the commands handle them.

#include "ErasureReport.h"
#include "FuzzCheck.h"
#include "RegionTable.h"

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

// The 8-bit text a JSON string holds, each character being one byte's code.
bool Latin1(const std::string &utf8, std::string &bytes) {
    bytes.clear();
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
        } else if ((lead == 0xC2 || lead == 0xC3) && at + 1 < utf8.size()) {
            bytes += static_cast<char>((lead & 0x03) << 6 | (static_cast<unsigned char>(utf8[++at]) & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

void CheckDeviceText(const nlohmann::json &json, const char *key, const std::string &expected) {
    FUZZ_CHECK(json.contains(key) && json[key].is_string());
    std::string bytes;
    FUZZ_CHECK(Latin1(json[key].get<std::string>(), bytes) && bytes == expected);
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
    report.Command = data.ConsumeBool() ? "erase" : "restore";
    report.Result = data.PickValueInArray({"erased", "restored", "failed", "stopped"});
    report.StartTime = UtcTimestamp();
    report.EndTime = report.StartTime;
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
    report.DeviceName = data.ConsumeRandomLengthString(300);
    report.SerialTextBefore = data.ConsumeRandomLengthString(40);
    report.SerialTextAfter = data.ConsumeRandomLengthString(40);
    report.ModeTextBefore = data.ConsumeRandomLengthString(20);
    report.ModeTextAfter = data.ConsumeRandomLengthString(20);
    report.FailureLine = data.ConsumeRandomLengthString(100);
    report.LibraryPath = data.ConsumeRandomLengthString(200);
    report.BackupPath = data.ConsumeRemainingBytesAsString();

    const std::string text = ReportJson(report);
    FUZZ_CHECK(ValidUtf8(text));
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    FUZZ_CHECK(!json.is_discarded() && json.is_object());

    CheckDeviceText(json, "device", report.DeviceName);
    CheckDeviceText(json, "serial_text_before", report.SerialTextBefore);
    CheckDeviceText(json, "serial_text_after", report.SerialTextAfter);
    CheckDeviceText(json, "mode_text_before", report.ModeTextBefore);
    CheckDeviceText(json, "mode_text_after", report.ModeTextAfter);
    if (report.FailureLine.empty())
        FUZZ_CHECK(!json.contains("failure"));
    else
        CheckDeviceText(json, "failure", report.FailureLine);
    FUZZ_CHECK(json.contains("backup") == !report.BackupPath.empty());
    FUZZ_CHECK(json["command"] == report.Command && json["result"] == report.Result);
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
