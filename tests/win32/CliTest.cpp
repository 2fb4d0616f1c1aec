// The real vorlix-cli.exe on the simulated DAVLUX.dll beside it, run as a process of its own
// under Wine: the identity, the erase, the dump, a backup that an erase and a restore give back
// byte for byte, the raw dump on stdout byte for byte while text lines end with CR LF, a report on
// failure, refusals that write nothing, the batch over a device
// sequence (and one whose first unit stays plugged in), a file name outside the ANSI code page,
// what verify compares and says, the restore record's image, Ctrl+Break stopping at a pass
// boundary, the record's station settings from %APPDATA% and --json, and file names as Windows
// resolves them: one file under two spellings, \\?\ paths, read-only files and DOS device names.

#include "tests/support/SimulatedDevice.h"
#include "tests/win32/CliRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TImage = std::vector<uint8_t>;

// The serial that KnownImage stores by default, and the one every identity check expects. Its hex
// digits print in groups of four, high byte first, as 5A17-0C93-21E4-7B08.
constexpr uint64_t KnownSerial = 0x5A170C9321E47B08u;

// Opens through the wide form of the UTF-8 path, so names outside the ANSI code page work, and
// truncates any earlier content. The stream closes when the function returns, so every byte is on
// disk before a run reads the file.
void WriteFileBytes(const std::string &path, const std::string &bytes) {
    std::ofstream file(Wide(path).c_str(), std::ios::binary | std::ios::trunc);
    file << bytes;
}

// The SHA-256 of bytes in lower-case hex, from the older CryptoAPI: another path than the
// program's CNG.
std::string Sha256Hex(const std::string &bytes) {
    // A verify context needs no key container. PROV_RSA_AES is the legacy provider type that
    // offers CALG_SHA_256. A failure returns a message instead of hex, so a comparison with the
    // program's digest fails and shows why.
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        return "no SHA-256 provider";
    HCRYPTHASH hash = 0;
    BYTE digest[32] = {};
    DWORD length = sizeof digest;
    // The && chain runs each step only if the one before it succeeded. On input, length tells
    // CryptGetHashParam the room in digest (32 bytes), and it is updated on return.
    const bool hashed =
        CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) &&
        CryptHashData(hash, reinterpret_cast<const BYTE *>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0);
    // The hash object exists only if CryptCreateHash succeeded. The provider is released on every
    // path after it was acquired, whether or not hashing worked.
    if (hash != 0)
        CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
    if (!hashed)
        return "the hash failed";
    std::string hex;
    char pair[3];
    // Two hex digits per byte, so 32 bytes give 64 characters. pair holds three chars because
    // snprintf always writes a terminating NUL.
    for (BYTE value : digest) {
        std::snprintf(pair, sizeof pair, "%02x", value);
        hex += pair;
    }
    return hex;
}

// 8192 nonzero bytes that differ from their neighbours, with mode byte C2 and the serial number.
TImage KnownImage(uint64_t serial = KnownSerial) {
    // Each value is (i*131+7)%255+1, which lies in 1..255 and so is never zero. Neighbours differ
    // by 131 modulo 255, which is never 0 modulo 255. For example, i=0 gives 8, i=1 gives 139 and
    // i=2 gives 269%255+1 = 15.
    TImage image(8192);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 131 + 7) % 255 + 1);
    // The mode byte, which info reports as "C2 (firmware)" and an erase turns into C0.
    image[0] = 0xC2;
    // The serial goes in least significant byte first at 7664..7671, so for KnownSerial byte 7664
    // is 0x08 and byte 7671 is 0x5A. The tests treat 7664..7679 as the serial region.
    for (std::size_t i = 0; i < 8; ++i)
        image[7664 + i] = static_cast<uint8_t>(serial >> (8 * i));
    return image;
}

// The caller must keep first+length within the image; no bounds are checked.
bool AllZero(const TImage &image, std::size_t first, std::size_t length) {
    return std::all_of(image.begin() + first, image.begin() + first + length, [](uint8_t b) { return b == 0; });
}

// Compares the same range at the same offsets in both images, so b must be at least first+length
// long.
bool Same(const TImage &a, const TImage &b, std::size_t first, std::size_t length) {
    return std::equal(a.begin() + first, a.begin() + first + length, b.begin() + first);
}

// Each test gets a fresh simulated device holding KnownImage. Every run takes the folder of the
// simulator's image file as its folder, so output files, reports and images all live beside it.
class CliExe : public testing::Test {
protected:
    // Initial and Sim are both initialised before this body runs, so the image is ready to write.
    CliExe() { Sim.WriteImage(Initial); }
    // The image path up to its last backslash or slash, so either separator works.
    std::string Folder() const {
        const std::string &image = Sim.ImagePath();
        return image.substr(0, image.find_last_of("\\/"));
    }
    std::string Path(const std::string &name) const { return Folder() + "\\" + name; }
    // Starts the program, waits for it through Finish, and destroys the runner before returning
    // the result.
    TResult Run(const std::vector<std::string> &arguments) const {
        return TCliRun(VORLIX_CLI, Folder(), arguments).Finish();
    }
    // Keeps only the simulator's calls that begin with "GenericVendorWrite " (rfind at 0 is a
    // prefix test). An empty result means no run sent a write.
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const std::string &call : Sim.CallNames()) {
            if (call.rfind("GenericVendorWrite ", 0) == 0)
                writes.push_back(call);
        }
        return writes;
    }
    // nlohmann::json::parse throws on text that is not JSON, so a missing or damaged report fails
    // the test there.
    nlohmann::json Json(const std::string &path) const { return nlohmann::json::parse(ReadFileBytes(path)); }

    TSimulatedDevice Sim;
    const TImage Initial = KnownImage();
};

TEST_F(CliExe, InfoPrintsTheIdentityLinesAndTheJsonFields) {
    // Without --json, info prints three text lines. OutputLines has already removed their CR LF
    // endings.
    const TResult lines = Run({"info"});
    EXPECT_EQ(lines.ExitCode, 0) << lines.Err;
    EXPECT_EQ(OutputLines(lines.Out),
              (std::vector<std::string>{"Found TARQO USB-EE Simulated Device", "SN: 5A17-0C93-21E4-7B08",
                                        "EEPROM Mode: C2 (firmware)"}));
    const TResult json = Run({"info", "--json"});
    EXPECT_EQ(json.ExitCode, 0) << json.Err;
    const nlohmann::json identity = nlohmann::json::parse(json.Out);
    // Exactly six fields, although only four are checked by value.
    EXPECT_EQ(identity.size(), 6u);
    EXPECT_EQ(identity["name"], "TARQO USB-EE Simulated Device");
    EXPECT_EQ(identity["serial_number"], "5A170C9321E47B08");
    EXPECT_EQ(identity["mode"], "C2");
    EXPECT_EQ(identity["mode_text"], "C2 (firmware)");
    EXPECT_TRUE(Writes().empty());
}

// The byte ranges below are bulk (8..7663), serial (7664..7679) and user (7680..8191). Together
// these reach the image's last byte, 8191.
TEST_F(CliExe, DefaultEraseLeavesBulkAndUserAreaErasedWithAReport) {
    const TResult result = Run({"erase", "--report", Path("report.json")});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(OutputLines(result.Out).back(), "Done.");
    const TImage image = Sim.Eeprom();
    // The erase changes the mode byte from C2 to C0, which the report then describes as "C0
    // (plain)".
    EXPECT_EQ(image[0], 0xC0);
    EXPECT_TRUE(AllZero(image, 8, 7656));
    // The erase leaves the serial region byte for byte as it was.
    EXPECT_TRUE(Same(image, Initial, 7664, 16));
    EXPECT_TRUE(AllZero(image, 7680, 512));
    const nlohmann::json report = Json(Path("report.json"));
    EXPECT_EQ(report["result"], "erased");
    EXPECT_EQ(report["mode_text_after"], "C0 (plain)");
    // The library the loader took: the simulator's DAVLUX.dll beside the program.
    EXPECT_NE(report["library"].get<std::string>().find("DAVLUX.dll"), std::string::npos) << report["library"];
}

TEST_F(CliExe, DumpWritesTheDevicesBytesToAFileNamedOutsideTheAnsiCodePage) {
    // "Привет-測試.bin": Cyrillic and CJK, which no single ANSI code page holds.
    const std::string name = Path("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82-\xE6\xB8\xAC\xE8\xA9\xA6.bin");
    // The UTF-8 name reaches the program as an argument, and the same name reads the file back
    // afterwards.
    const TResult result = Run({"dump", "--output", name});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    const std::string bytes = ReadFileBytes(name);
    EXPECT_EQ(TImage(bytes.begin(), bytes.end()), Initial);
    EXPECT_TRUE(Writes().empty());
}

// 8192 bytes full of what a text stream changes or stops at: LF alone, CR LF, CR alone, LF CR,
// Ctrl+Z (the end of a text file to the C runtime's reading), NUL; the last byte a lone LF.
TImage LineEndingImage() {
    // Eleven bytes, which do not divide 8192, so the pattern falls at different phases across the
    // image.
    static const uint8_t pattern[] = {0x0A, 0x41, 0x0D, 0x0A, 0x0D, 0x1A, 0x00, 0x0A, 0x0A, 0x0D, 0x42};
    TImage image(8192);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = pattern[i % sizeof pattern];
    // Overwrites the leading LF so that the mode byte still reads C2.
    image[0] = 0xC2;
    // Byte 8190 is pattern[8190 % 11] = pattern[6] = 0x00, so this final LF has no CR before it.
    image.back() = 0x0A;
    return image;
}

TEST_F(CliExe, TheRawDumpOnStdoutIsTheDevicesBytesWhileTextLinesEndWithCrLf) {
    const TImage image = LineEndingImage();
    Sim.WriteImage(image);
    const std::string bytes(image.begin(), image.end());
    // Three argument forms that each put the raw image on stdout.
    for (const auto &arguments :
         {std::vector<std::string>{"dump", "--format", "bin"}, std::vector<std::string>{"dump", "--output", "-"},
          std::vector<std::string>{"dump", "--output", "-", "--format", "bin"}}) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const TResult result = Run(arguments);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(result.Out.size(), bytes.size());
        // EXPECT_TRUE is used on the comparison, so the failure message gives only the offset of
        // the first differing byte instead of two 8 KiB strings.
        EXPECT_TRUE(result.Out == bytes)
            << "the first difference at "
            << std::distance(result.Out.begin(),
                             std::mismatch(result.Out.begin(), result.Out.end(), bytes.begin(), bytes.end()).first);
    }
    // verify reads its image file as bytes too: CR LF stays two bytes and Ctrl+Z ends nothing.
    WriteFileBytes(Path("unit.bin"), bytes);
    // With no --regions, verify compares all four regions, and its last line lists them in the
    // order pnp, bulk, serial, user.
    const TResult verify = Run({"verify", Path("unit.bin")});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Err;
    EXPECT_EQ(OutputLines(verify.Out).back(),
              "The device holds the bytes of " + Path("unit.bin") + " in pnp, bulk, serial, user.");

    // The hex dump, the identity lines and the JSON (a record on stdout too) stay text: every line
    // ends with CR LF, none with LF alone.
    for (const auto &arguments :
         {std::vector<std::string>{"dump"}, std::vector<std::string>{"dump", "--json"},
          std::vector<std::string>{"info"}, std::vector<std::string>{"erase", "--report", "-"}}) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const TResult result = Run(arguments);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        // Guards the substr below against output shorter than two bytes.
        ASSERT_GE(result.Out.size(), 2u);
        EXPECT_EQ(result.Out.substr(result.Out.size() - 2), "\r\n");
        // Checks every LF for a CR directly before it. ASSERT stops at the first lone LF found.
        for (std::size_t at = result.Out.find('\n'); at != std::string::npos; at = result.Out.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && result.Out[at - 1] == '\r') << "a lone LF at " << at;
    }
}

TEST_F(CliExe, BackupEraseAndRestoreGiveTheImageBackByteForByte) {
    // One run writes the backup first and then erases, with a report that carries the backup's
    // digest.
    const TResult erase = Run({"erase", "--backup", Path("unit.bin"), "--report", Path("report.json")});
    ASSERT_EQ(erase.ExitCode, 0) << erase.Err;
    const std::string backup = ReadFileBytes(Path("unit.bin"));
    EXPECT_EQ(TImage(backup.begin(), backup.end()), Initial);
    // The digest in the report must match one computed through CryptoAPI, independently of the
    // program.
    EXPECT_EQ(Json(Path("report.json"))["backup_sha256"], Sha256Hex(backup));
    const TImage erased = Sim.Eeprom();
    EXPECT_EQ(erased[0], 0xC0);
    EXPECT_TRUE(AllZero(erased, 8, 7656));
    EXPECT_TRUE(AllZero(erased, 7680, 512));

    // The Plug and Play region too, so that the mode byte the fix-up changed comes back.
    const TResult restore = Run({"restore", Path("unit.bin"), "--regions", "pnp,bulk,user", "--force"});
    EXPECT_EQ(restore.ExitCode, 0) << restore.Err;
    EXPECT_EQ(OutputLines(restore.Out).back(), "Done.");
    // All 8192 bytes equal the starting image, mode byte included.
    EXPECT_EQ(Sim.Eeprom(), Initial);
}

TEST_F(CliExe, AFailedEraseExits1WithAReportThatSaysWhere) {
    // The simulator setting that makes the run fail after two writes.
    Sim.Set("UNPLUG_AFTER_WRITES", "2");
    const TResult result = Run({"erase", "--report", Path("report.json")});
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    // The failure text is also the last stdout line, and the report repeats it exactly.
    EXPECT_EQ(OutputLines(result.Out).back(), "error 48F during erase");
    const nlohmann::json report = Json(Path("report.json"));
    EXPECT_EQ(report["result"], "failed");
    EXPECT_EQ(report["failure"], "error 48F during erase");
    // The report records the two passes written before the failure in its first region.
    EXPECT_EQ(report["regions"][0]["passes_written"], 2);
}

// APPDATA names another folder for the runs of one test, as a user's profile would.
class TAppDataFolder {
public:
    explicit TAppDataFolder(const std::string &folder) {
        // 32768 characters is the largest an environment variable can be.
        wchar_t value[32768];
        // The call returns the length without the NUL when the value fits, the needed size when it
        // does not, and 0 when the variable is missing. A variable that is set but empty also
        // gives 0 and is treated as absent, so the destructor removes it.
        const DWORD length = GetEnvironmentVariableW(L"APPDATA", value, 32768);
        had_ = length > 0 && length < 32768;
        if (had_)
            old_.assign(value, length);
        // Changes the test process's own environment, which the runs started while this object
        // lives are expected to see.
        SetEnvironmentVariableW(L"APPDATA", Wide(folder).c_str());
    }
    // A null value deletes the variable, returning the environment to how it was found.
    ~TAppDataFolder() { SetEnvironmentVariableW(L"APPDATA", had_ ? old_.c_str() : nullptr); }
    TAppDataFolder(const TAppDataFolder &) = delete;
    TAppDataFolder &operator=(const TAppDataFolder &) = delete;

private:
    bool had_ = false;
    std::wstring old_;
};

TEST_F(CliExe, TheRecordTakesTheStationFromAppDataAndJsonPrintsIt) {
    // Return values are ignored, so a folder that already exists is fine.
    CreateDirectoryW(Wide(Path("appdata")).c_str(), nullptr);
    CreateDirectoryW(Wide(Path("appdata\\Vorlix")).c_str(), nullptr);
    WriteFileBytes(Path("appdata\\Vorlix\\station.json"), R"({"organisation": "Acme", "location": "Hall 2"})");
    // Kept alive to the end of the test, so both runs below see the same APPDATA.
    const TAppDataFolder appData(Path("appdata"));
    const TResult result =
        Run({"erase", "--report", Path("report.json"), "--json", "--asset", "INV-9", "--verifier", "A. Smith"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // The record as the file holds it; stdout, a text stream as for every command, ends its lines
    // with CR LF.
    std::string out = result.Out;
    // Removing every CR from stdout must give exactly the file's bytes.
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    EXPECT_EQ(out, ReadFileBytes(Path("report.json")));
    // Because --json fills stdout with the record, the closing "Done." is expected on stderr.
    EXPECT_NE(result.Err.find("Done."), std::string::npos) << result.Err;
    const nlohmann::json report = nlohmann::json::parse(result.Out);
    EXPECT_EQ(report["schema"], "vorlix-record/1");
    // Thirty-six characters is the text form of a UUID. Index 14 is the version digit, which is 4
    // for a random UUID.
    EXPECT_EQ(report["record_id"].get<std::string>().size(), 36u);
    EXPECT_EQ(report["record_id"].get<std::string>()[14], '4');
    EXPECT_EQ(report["organisation"], "Acme");
    EXPECT_EQ(report["location"], "Hall 2");
    EXPECT_EQ(report["asset_tag"], "INV-9");
    EXPECT_EQ(report["verifier"], "A. Smith");
    EXPECT_EQ(report["sanitization"]["category"], "clear");
    EXPECT_EQ(report["image_sha256_before"], Sha256Hex(std::string(Initial.begin(), Initial.end())));
    const TImage after = Sim.Eeprom();
    // The digest after the erase is compared with the device's current bytes.
    EXPECT_EQ(report["image_sha256_after"], Sha256Hex(std::string(after.begin(), after.end())));

    // A bad station file is refused, naming it and the field, before the device is touched.
    WriteFileBytes(Path("appdata\\Vorlix\\station.json"), R"({"location": 2})");
    // Clears the simulator's call log, so the empty-log check below covers only the refused run.
    Sim.ForgetCalls();
    const TResult refused = Run({"erase"});
    EXPECT_EQ(refused.ExitCode, 2);
    // The message names the station file's full path and the offending field.
    EXPECT_NE(refused.Err.find(Path("appdata") + "\\Vorlix\\station.json: location: not a string"), std::string::npos)
        << refused.Err;
    EXPECT_TRUE(Sim.CallLog().empty());
}

TEST_F(CliExe, DumpAndVerifyJson) {
    const TResult dump = Run({"dump", "--json"});
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
    const nlohmann::json json = nlohmann::json::parse(dump.Out);
    EXPECT_EQ(json["sha256"], Sha256Hex(std::string(Initial.begin(), Initial.end())));
    // Two hex characters per byte of 8192.
    EXPECT_EQ(json["hex"].get<std::string>().size(), 16384u);
    WriteFileBytes(Path("image.bin"), std::string(Initial.begin(), Initial.end()));
    const TResult verify = Run({"verify", Path("image.bin"), "--json"});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Err;
    EXPECT_EQ(nlohmann::json::parse(verify.Out)["result"], "equal");
}

TEST_F(CliExe, RefusedRequestsWriteNothing) {
    WriteFileBytes(Path("existing.bin"), "an earlier backup");
    // One byte short of an image.
    WriteFileBytes(Path("short.bin"), std::string(8191, '\x5A'));
    struct {
        std::vector<std::string> Arguments;
        const char *Message;
    } const cases[] = {
        {{"erase", "--regions", "bulk,pnp"}, "may make the unit stop working"},
        {{"erase", "--backup", Path("existing.bin")}, "exists already"},
        {{"restore", Path("short.bin"), "--regions", "bulk"}, "holds 8191 bytes, not 8192"},
        {{"erase", "--regions", "bulk,firmware"}, "--regions"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message);
        const TResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
    }
    // Taken over all four refusals: no write call, an unchanged EEPROM and an untouched earlier
    // backup.
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Sim.Eeprom(), Initial);
    EXPECT_EQ(ReadFileBytes(Path("existing.bin")), "an earlier backup");
}

TEST_F(CliExe, TheBatchErasesEachDeviceOfASequence) {
    const TImage first = KnownImage(0x1111222233334444u);
    const TImage second = KnownImage(0xAAAABBBBCCCCDDDDu);
    WriteFileBytes(Path("first.bin"), std::string(first.begin(), first.end()));
    WriteFileBytes(Path("second.bin"), std::string(second.begin(), second.end()));
    CreateDirectoryW(Wide(Path("reports")).c_str(), nullptr);
    // The setting gives the simulator two units by serial, each backed by its own image file,
    // which the test reads back below.
    Sim.Set("SEQUENCE", "1111222233334444=" + Path("first.bin") + ",AAAABBBBCCCCDDDD=" + Path("second.bin"));
    // --report names a folder, so each unit gets its own report there, plus the batch list.
    const TResult result = Run({"erase", "--repeat", "--wait", "1", "--report", Path("reports")});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    const std::vector<std::string> lines = OutputLines(result.Out);
    // The summary header. The rows after it must be exactly the two units, so nothing follows
    // them.
    const auto summary = std::find(lines.begin(), lines.end(), "Serial               Result   First failure");
    ASSERT_NE(summary, lines.end()) << result.Out;
    EXPECT_EQ(std::vector<std::string>(summary + 1, lines.end()),
              (std::vector<std::string>{"1111-2222-3333-4444  erased   -", "AAAA-BBBB-CCCC-DDDD  erased   -"}));
    for (const char *image : {"first.bin", "second.bin"}) {
        SCOPED_TRACE(image);
        // The erase must have reached each unit's backing image file.
        const std::string bytes = ReadFileBytes(Path(image));
        const TImage erased(bytes.begin(), bytes.end());
        ASSERT_EQ(erased.size(), 8192u);
        EXPECT_EQ(erased[0], 0xC0);
        EXPECT_TRUE(AllZero(erased, 8, 7656));
        EXPECT_TRUE(AllZero(erased, 7680, 512));
    }
    // A report each, and the batch's list of both beside them.
    WIN32_FIND_DATAW found{};
    int reports = 0;
    std::string list;
    const HANDLE search = FindFirstFileW(Wide(Path("reports\\*.json")).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // A name beginning "batch_" is the batch's list; any other .json file counts as a unit
            // report. The character-by-character narrowing is correct only for ASCII names.
            if (name.rfind(L"batch_", 0) == 0)
                list = Path("reports\\" + std::string(name.begin(), name.end()));
            else
                ++reports;
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(reports, 2);
    ASSERT_FALSE(list.empty());
    // The list's units are expected in sequence order, so the second is AAAA-BBBB-CCCC-DDDD.
    const nlohmann::json units = Json(list)["units"];
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1]["serial_text"], "AAAA-BBBB-CCCC-DDDD");
}

TEST_F(CliExe, TheCertificateOfAFinishedReportIsOneEscapedPage) {
    // The note holds HTML markup, which the certificate must show escaped.
    ASSERT_EQ(Run({"erase", "--report", Path("r.json"), "--note", "<b>bay 4</b>"}).ExitCode, 0);
    // The fields of a record that the program does not write yet, added here.
    nlohmann::json record = Json(Path("r.json"));
    if (!record.contains("schema"))
        record["schema"] = "vorlix-record/1";
    if (!record.contains("record_id"))
        record["record_id"] = "3f1c2a9e-5b7d-4e8f-9a0b-1c2d3e4f5a6b";
    // Written indented, as a separate file, so the report the program wrote stays as it was.
    WriteFileBytes(Path("amended.json"), record.dump(4));
    const TResult made = Run({"certificate", Path("amended.json"), "--output", Path("cert.html")});
    EXPECT_EQ(made.ExitCode, 0) << made.Err;
    const std::string html = ReadFileBytes(Path("cert.html"));
    EXPECT_NE(html.find("Certificate of Sanitization"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;bay 4&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(html.find("not in a journal"), std::string::npos);
    EXPECT_NE(html.find(record["record_id"].get<std::string>()), std::string::npos);

    // The same record marked as unfinished, which the certificate command must refuse.
    record["result"] = "started";
    WriteFileBytes(Path("started.json"), record.dump(4));
    const TResult refused = Run({"certificate", Path("started.json"), "--output", Path("started.html")});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_NE(refused.Err.find("its result is \"started\""), std::string::npos) << refused.Err;
    // The refusal leaves no certificate file behind.
    EXPECT_EQ(GetFileAttributesW(Wide(Path("started.html")).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(CliExe, EachReportIsJournalledAndCheckRecordsFindsAChangedOne) {
    CreateDirectoryW(Wide(Path("records")).c_str(), nullptr);
    ASSERT_EQ(Run({"erase", "--report", Path("records")}).ExitCode, 0);
    // Restores the known bytes, so the second erase also starts from a full image.
    Sim.WriteImage(Initial);
    ASSERT_EQ(Run({"erase", "--report", Path("records")}).ExitCode, 0);
    const std::vector<std::string> lines = OutputLines(ReadFileBytes(Path("records\\journal.jsonl")));
    ASSERT_EQ(lines.size(), 2u);
    // The first journal line's "previous" is 64 zeros, the length of a SHA-256 in hex, because
    // nothing comes before it.
    EXPECT_NE(lines[0].find(",\"previous\":\"" + std::string(64, '0') + "\"}"), std::string::npos) << lines[0];
    const TResult held = Run({"check-records", Path("records")});
    EXPECT_EQ(held.ExitCode, 0) << held.Out << held.Err;
    EXPECT_EQ(OutputLines(held.Out), std::vector<std::string>{"2 records, journal of 2 lines: all hold."});

    // The first line's report, one byte changed.
    const std::string name = nlohmann::json::parse(lines[0])["record"];
    std::string report = ReadFileBytes(Path("records\\" + name));
    // Changes only the first "erased" to "Erased", a one-byte change.
    report[report.find("erased")] = 'E';
    WriteFileBytes(Path("records\\" + name), report);
    const TResult changed = Run({"check-records", Path("records")});
    // A changed report gives status 1. A folder that does not exist gives status 2.
    EXPECT_EQ(changed.ExitCode, 1);
    EXPECT_NE(changed.Out.find(name + ": changed"), std::string::npos) << changed.Out;
    EXPECT_EQ(Run({"check-records", Path("nowhere")}).ExitCode, 2);
}

// verify names the regions it compared, says whose unit a file of another serial is, and
// refuses a file that is no image with status 2.
TEST_F(CliExe, VerifyNamesItsRegionsAndWhoseUnitTheFileIs) {
    WriteFileBytes(Path("same.bin"), std::string(Initial.begin(), Initial.end()));
    const TImage other = KnownImage(0x1111222233334444u);
    WriteFileBytes(Path("other.bin"), std::string(other.begin(), other.end()));
    WriteFileBytes(Path("short.bin"), std::string(100, 'x'));

    // The regions are given out of order, but the line names them as bulk, user.
    const TResult same = Run({"verify", Path("same.bin"), "--regions", "user,bulk"});
    EXPECT_EQ(same.ExitCode, 0) << same.Err;
    EXPECT_EQ(OutputLines(same.Out).back(), "The device holds the bytes of " + Path("same.bin") + " in bulk, user.");
    // The bulk bytes are equal; the line says they are another unit's.
    const TResult whose = Run({"verify", Path("other.bin"), "--regions", "bulk"});
    EXPECT_EQ(whose.ExitCode, 0) << whose.Err;
    const std::vector<std::string> lines = OutputLines(whose.Out);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "the backup's serial region holds 1111-2222-3333-4444, this device's 5A17-0C93-21E4-7B08"),
              lines.end())
        << whose.Out;
    // A file of the wrong size is refused before any comparison, naming both sizes.
    const TResult refused = Run({"verify", Path("short.bin")});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_NE(refused.Err.find("holds 100 bytes, not 8192"), std::string::npos) << refused.Err;
    EXPECT_TRUE(Writes().empty());
}

TEST_F(CliExe, TheRestoreRecordCarriesTheImagesAbsolutePathAndDigest) {
    const std::string image(Initial.begin(), Initial.end());
    WriteFileBytes(Path("unit.bin"), image);
    const TResult restore = Run({"restore", Path("unit.bin"), "--regions", "user", "--report", Path("r.json")});
    ASSERT_EQ(restore.ExitCode, 0) << restore.Err;
    const nlohmann::json report = Json(Path("r.json"));
    // "image" repeats the argument as given, while "image_path" must be absolute.
    EXPECT_EQ(report["image"], Path("unit.bin"));
    EXPECT_EQ(report["image_sha256"], Sha256Hex(image));
    const std::string absolute = report["image_path"];
    ASSERT_GE(absolute.size(), 3u);
    // A drive-letter path, such as C:\..., has ":\" at offsets 1 and 2.
    EXPECT_EQ(absolute.substr(1, 2), ":\\") << absolute;
    EXPECT_EQ(absolute.substr(absolute.size() - 9), "\\unit.bin");
}

// A unit still plugged in for three rescans after its erase is not erased again.
TEST_F(CliExe, TheBatchWaitsForTheUnplugBeforeTheNextUnit) {
    // "@3" keeps the first unit present for three rescans after its erase, per the test's comment.
    Sim.Set("SEQUENCE", "1111222233334444@3,AAAABBBBCCCCDDDD");
    // Both rows must say erased once, so the first unit is not erased a second time.
    const TResult result = Run({"erase", "--repeat", "--wait", "1"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    const std::vector<std::string> lines = OutputLines(result.Out);
    const auto summary = std::find(lines.begin(), lines.end(), "Serial               Result   First failure");
    ASSERT_NE(summary, lines.end()) << result.Out;
    EXPECT_EQ(std::vector<std::string>(summary + 1, lines.end()),
              (std::vector<std::string>{"1111-2222-3333-4444  erased   -", "AAAA-BBBB-CCCC-DDDD  erased   -"}));
}

TEST_F(CliExe, CtrlBreakMidEraseStopsAtAPassBoundary) {
    // The erase must still be running after pass 2 starts, so that the break lands mid-erase.
    Sim.Set("PAGE_WRITE_US", "2000");
    // A process group of its own, so that the console event reaches vorlix-cli.exe alone.
    TCliRun run(VORLIX_CLI, Folder(), {"erase", "--report", Path("report.json")}, CREATE_NEW_PROCESS_GROUP);
    // Reads stdout.txt until pass 2 has been announced. A false result ends the test here.
    ASSERT_TRUE(run.WaitForOutput(" ... pass 2 of 4 (zeros)"));
    // The call fails when the test has no console to share with the child, so the test is skipped
    // instead of failed.
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, run.ProcessId()))
        GTEST_SKIP() << "no console to send Ctrl+Break through here (error " << GetLastError() << ")";
    const TResult result = run.Finish();

    // 128 + 21, the C runtime's number for Ctrl+Break (SIGBREAK).
    EXPECT_EQ(result.ExitCode, 149) << result.Err;
    EXPECT_EQ(result.Out.find("Done."), std::string::npos);
    const nlohmann::json report = Json(Path("report.json"));
    EXPECT_EQ(report["result"], "stopped");
    // Pass 2 may or may not have finished when the break arrives, but pass 4 never starts, so 2 or
    // 3 passes are written.
    const int passes = report["regions"][0]["passes_written"];
    EXPECT_GE(passes, 2);
    EXPECT_LT(passes, 4);
    // One identical write call per pass written, and no other write, so no region was written in
    // part and no later region was reached.
    EXPECT_EQ(Writes(),
              std::vector<std::string>(static_cast<std::size_t>(passes), "GenericVendorWrite 0 162 8 0 7656"));
    const TImage image = Sim.Eeprom();
    // The erase stopped before the user region, so those bytes are unchanged.
    EXPECT_TRUE(Same(image, Initial, 7680, 512));
}

// One file under two spellings is one file: the report would replace the backup.
TEST_F(CliExe, TwoSpellingsOfOneFileAreRefusedAndTheBackupStaysWhole) {
    const std::string earlier = "an earlier backup";
    struct {
        std::string Backup;
        std::string Report;
    } const cases[] = {
        {"same.bin", "same.bin."},
        {"same.bin", "same.bin "},
        {"same.bin", "SAME.BIN"},
        {"same.bin", "sub\\..\\Same.Bin. ."},
        // "Ä.bin" and "ä.bin": case beyond ASCII, as the file system folds it.
        {"\xC3\x84.bin", "\xC3\xA4.bin"},
    };
    CreateDirectoryW(Wide(Path("sub")).c_str(), nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Report);
        // Not made yet: the started report would be written under one name, the backup over
        // it under the other, and the finished report over the backup.
        const TResult fresh = Run({"erase", "--backup", Path(c.Backup), "--overwrite", "--report", Path(c.Report)});
        EXPECT_EQ(fresh.ExitCode, 2) << fresh.Err;
        EXPECT_NE(fresh.Err.find("--backup and --report name the same file"), std::string::npos) << fresh.Err;
        EXPECT_EQ(GetFileAttributesW(Wide(Path(c.Backup)).c_str()), INVALID_FILE_ATTRIBUTES);
        // An earlier backup under the one name stays as it was.
        WriteFileBytes(Path(c.Backup), earlier);
        const TResult result = Run({"erase", "--backup", Path(c.Backup), "--overwrite", "--report", Path(c.Report)});
        EXPECT_EQ(result.ExitCode, 2) << result.Err;
        EXPECT_EQ(ReadFileBytes(Path(c.Backup)), earlier);
        // Removed so that the next case starts without a backup.
        DeleteFileW(Wide(Path(c.Backup)).c_str());
    }
    // Across all ten runs the device was never called.
    EXPECT_TRUE(Sim.CallLog().empty());
    EXPECT_EQ(Sim.Eeprom(), Initial);
}

TEST_F(CliExe, LongPathFormWritesTheDumpAndTheBackup) {
    const std::string folder = "\\\\?\\" + Folder();
    const TResult dump = Run({"dump", "--output", folder + "\\dump.bin"});
    EXPECT_EQ(dump.ExitCode, 0) << dump.Err;
    const std::string bytes = ReadFileBytes(Path("dump.bin"));
    EXPECT_EQ(TImage(bytes.begin(), bytes.end()), Initial);

    const TResult erase =
        Run({"erase", "--regions", "user", "--backup", folder + "\\unit.bin", "--report", folder + "\\r.json"});
    EXPECT_EQ(erase.ExitCode, 0) << erase.Err;
    const std::string backup = ReadFileBytes(Path("unit.bin"));
    EXPECT_EQ(TImage(backup.begin(), backup.end()), Initial);
    EXPECT_EQ(Json(Path("r.json"))["result"], "erased");
    // --regions user clears only the user region.
    EXPECT_TRUE(AllZero(Sim.Eeprom(), 7680, 512));
}

TEST_F(CliExe, ReadOnlyFilesAndDosDeviceNamesAreRefusedBeforeTheDeviceIsRead) {
    const std::string earlier = "a read-only file";
    WriteFileBytes(Path("ro.bin"), earlier);
    // Makes the file read-only, which both the dump and the backup must refuse.
    ASSERT_TRUE(SetFileAttributesW(Wide(Path("ro.bin")).c_str(), FILE_ATTRIBUTE_READONLY));
    struct TCase {
        std::vector<std::string> Arguments;
        const char *Message;
    };
    std::vector<TCase> all{
        {{"dump", "--output", Path("ro.bin")}, "is read-only"},
        {{"erase", "--backup", Path("ro.bin"), "--overwrite"}, "is read-only"},
    };
    // Reserved DOS device names count whatever their case, with or without an extension or a
    // trailing dot or space, so each of these names is refused as not a regular file.
    for (const char *device : {"NUL", "nul.json", "AUX.bin", "COM1", "con", "Prn.txt", "LPT9.bin", "com3.tar.gz",
                               "NUL.", "aux ", "CON .txt"}) {
        // Each device name is tried in three places: a bare --report name, a --backup path and a
        // --dump output path.
        all.push_back({{"erase", "--report", device}, "not a regular file"});
        all.push_back({{"erase", "--backup", Path(device), "--overwrite"}, "not a regular file"});
        all.push_back({{"dump", "--output", Path(device)}, "not a regular file"});
    }
    for (const auto &c : all) {
        // Every case has at least three arguments, so indices 0 to 2 are valid.
        SCOPED_TRACE(c.Arguments[0] + " " + c.Arguments[1] + " " + c.Arguments[2]);
        const TResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitCode, 2) << result.Err;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
        EXPECT_NE(result.Err.find("Nothing was written."), std::string::npos) << result.Err;
    }
    // The library was never even loaded: nothing was read from the device, let alone written.
    EXPECT_TRUE(Sim.CallLog().empty());
    EXPECT_EQ(Sim.Eeprom(), Initial);
    // Clears the read-only attribute before the final check that the file kept its bytes.
    SetFileAttributesW(Wide(Path("ro.bin")).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileBytes(Path("ro.bin")), earlier);
}

TEST_F(CliExe, AnOptionsValueIsNeverAnotherOption) {
    // "--dry-run" must not be taken as the note's text.
    const TResult result = Run({"erase", "--regions", "user", "--note", "--dry-run"});
    EXPECT_EQ(result.ExitCode, 2) << result.Err;
    EXPECT_NE(result.Err.find("--note is followed by --dry-run"), std::string::npos) << result.Err;
    // A repeated option is refused instead of one value replacing the other.
    const TResult twice = Run({"erase", "--regions", "user", "--regions", "bulk"});
    EXPECT_EQ(twice.ExitCode, 2) << twice.Err;
    EXPECT_NE(twice.Err.find("--regions is given more than once"), std::string::npos) << twice.Err;
    EXPECT_TRUE(Sim.CallLog().empty());
    EXPECT_EQ(Sim.Eeprom(), Initial);
}

TEST_F(CliExe, WithoutAStandardOutputHandleTheLinesGoNowhereAndTheStatusIs1) {
    // The final true starts the program with no standard output handle.
    const TResult result = TCliRun(VORLIX_CLI, Folder(), {"info"}, 0, true).Finish();
    // With nowhere to print, info exits 1 and explains why on stderr.
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Err.find("vorlix-cli: standard output: "), std::string::npos) << result.Err;
    EXPECT_EQ(Sim.Eeprom(), Initial);
    // The identity line must not turn up in the simulator's calls.log in the same folder either.
    const std::string log = ReadFileBytes(Folder() + "\\calls.log");
    EXPECT_EQ(log.find("Found TARQO"), std::string::npos) << log;
}

} // namespace
