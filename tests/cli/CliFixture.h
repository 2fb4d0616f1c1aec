#pragma once

// vorlix-cli run as a process on the simulated device, which starts from a known image; the
// test reads back the device's image, its call log and the files the program wrote.

#include "tests/support/CliProcess.h"
#include "tests/support/SimulatedDevice.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <string>
#include <vector>

using TImage = std::vector<uint8_t>;

constexpr uint64_t KnownSerial = 0x5A170C9321E47B08u;
constexpr const char *KnownSerialText = "5A17-0C93-21E4-7B08";

struct TSpan {
    std::size_t First;
    std::size_t Length;
};
constexpr TSpan PnpSpan{0, 8};
constexpr TSpan BulkSpan{8, 7656};
constexpr TSpan SerialSpan{7664, 16};
constexpr TSpan UserSpan{7680, 512};

// 8192 nonzero bytes that differ from their neighbours, with mode byte C2 and KnownSerial in
// the serial region as the simulator reads it (little-endian).
TImage KnownImage();

bool AllZero(const TImage &image, TSpan span);
bool SameBytes(const TImage &a, const TImage &b, TSpan span);

std::vector<std::string> IdentityLines(const std::string &modeText = "C2 (firmware)",
                                       const std::string &serialText = KnownSerialText);
// The heading of a region and its four pass lines.
std::vector<std::string> EraseLines(const std::string &heading);
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts);

std::string ReadFile(const std::string &path);
TImage ReadImageFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &contents);
bool FileExists(const std::string &path);
QJsonObject ReadJson(const std::string &path);
// The report's region entry of that name; empty when there is none.
QJsonObject ReportRegion(const QJsonObject &report, const char *name);

// The records (erase and restore reports) among the JSON files under folder.
std::vector<std::string> RecordFiles(const std::string &folder);
// Runs the record's JSON Schema validator on the files: empty when they all hold, else what the
// validator said. Where the tests have no validator (Windows), empty.
std::string RecordProblems(const std::vector<std::string> &files);

class TCliTest : public ::testing::Test {
protected:
    TCliTest();
    // Every record the test left in its folder is validated against the record's schema.
    void TearDown() override;

    TCliResult Run(const std::vector<std::string> &arguments, const TEnvironment &environment = {}) const {
        return RunCli(arguments, environment);
    }
    // A path in the test's own temporary folder.
    std::string Path(const std::string &name) const;
    // The sizes and addresses of the writes the device received.
    std::vector<std::string> Writes() const;

    TSimulatedDevice Sim;
    const TImage Initial = KnownImage();
};
