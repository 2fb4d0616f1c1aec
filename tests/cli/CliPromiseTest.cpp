// What the command line promises about what it compares and decides, each case built so that
// the fault it is for makes it fail: a short read taken as whole, a region's last byte left out
// of a check, a refused verify file that exits 1, a dry run that ignores pnp in the mode byte,
// a batch that looks for the next unit before this one is unplugged.

#include "tests/cli/CliFixture.h"

#include <QCryptographicHash>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

namespace {

std::string Bytes(const TImage &image) { return std::string(image.begin(), image.end()); }

std::string Hex4(std::size_t address) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, address >>= 4)
        text[static_cast<std::size_t>(i)] = Digits[address & 0xF];
    return text;
}

struct TRegionCase {
    const char *Name;
    TSpan Span;
};
constexpr TRegionCase Regions[] = {{"pnp", PnpSpan}, {"bulk", BulkSpan}, {"serial", SerialSpan}, {"user", UserSpan}};

TEST_F(TCliTest, VerifyChecksTheLastByteOfEachRegion) {
    for (const TRegionCase &region : Regions) {
        SCOPED_TRACE(region.Name);
        const std::size_t last = region.Span.First + region.Span.Length - 1;
        TImage changed = Initial;
        changed[last] ^= 0xFF;
        WriteFile(Path("changed.bin"), Bytes(changed));
        const TCliResult result = Run({"verify", Path("changed.bin"), "--regions", region.Name});
        EXPECT_EQ(result.ExitCode, 1) << result.Out;
        const std::vector<std::string> lines = OutputLines(result.Out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("verify failed at " + Hex4(last), 0), 0u) << lines.back();
    }
}

// The erase's own read-back check: a last byte that keeps its value fails the region.
TEST_F(TCliTest, EraseChecksTheLastByteOfEachRegion) {
    for (const TRegionCase &region : Regions) {
        SCOPED_TRACE(region.Name);
        Sim.WriteImage(Initial);
        const std::string last = std::to_string(region.Span.First + region.Span.Length - 1);
        Sim.Set("PROTECT", last + "-" + last);
        const TCliResult result = Run({"erase", "--regions", region.Name, "--force"});
        EXPECT_EQ(result.ExitCode, 1) << result.Out;
        const std::vector<std::string> lines = OutputLines(result.Out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "verify failed at " + Hex4(region.Span.First + region.Span.Length - 1));
    }
}

// A read that reports success with fewer bytes than asked is a failed verify, never a verdict
// on bytes the device did not give: the file holds what a short read taken as whole would show
// (the first 100 bytes, then zeros), which the device does not hold.
TEST_F(TCliTest, VerifyFailsOnAShortRead) {
    TImage shortRead = Initial;
    std::fill(shortRead.begin() + 100, shortRead.end(), 0);
    WriteFile(Path("short.bin"), Bytes(shortRead));
    Sim.Set("READ_LIMIT", "100");
    const TCliResult result = Run({"verify", Path("short.bin")});
    EXPECT_EQ(result.ExitCode, 1) << result.Out;
    const std::vector<std::string> lines = OutputLines(result.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "short read during verify: 100 of 8192 bytes");
}

// The file is read again once the device is held: one replaced while verify waits for the
// device is judged by the bytes it holds then.
TEST_F(TCliTest, VerifyJudgesTheFileAsItIsWhenTheDeviceIsHeld) {
    WriteFile(Path("unit.bin"), Bytes(Initial));
    Sim.Set("DEVICES", "0");
    Sim.Set("DEVICES_AFTER_RESCAN", "1");
    TCliProcess process({"verify", Path("unit.bin"), "--wait", "10"});
    // The first detection comes after the file's first check; the device appears at the
    // rescan half a second later.
    const auto started = std::chrono::steady_clock::now();
    while (Sim.CallLog().empty() && std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    TImage changed = Initial;
    changed[UserSpan.First] ^= 0xFF;
    WriteFile(Path("unit.bin.new"), Bytes(changed));
    std::filesystem::rename(Path("unit.bin.new"), Path("unit.bin"));
    const TCliResult result = process.Finish();
    EXPECT_EQ(result.ExitCode, 1) << result.Out << result.Err;
    const std::vector<std::string> lines = OutputLines(result.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("verify failed at " + Hex4(UserSpan.First), 0), 0u) << lines.back();
}

TEST_F(TCliTest, VerifyRefusesAFileThatIsNoImageWithStatus2) {
    WriteFile(Path("short.bin"), std::string(100, 'x'));
    WriteFile(Path("long.bin"), std::string(8193, 'x'));
    std::filesystem::create_directory(Path("folder"));
    for (const char *name : {"missing.bin", "short.bin", "long.bin", "folder"}) {
        SCOPED_TRACE(name);
        const TCliResult result = Run({"verify", Path(name)});
        EXPECT_EQ(result.ExitCode, 2) << result.Err;
        EXPECT_NE(result.Err.find(Path(name)), std::string::npos) << result.Err;
        EXPECT_EQ(result.Out, "");
    }
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TCliTest, VerifyNamesTheRegionsItCompared) {
    WriteFile(Path("same.bin"), Bytes(Initial));
    const struct {
        std::vector<std::string> Options;
        const char *Regions;
    } cases[] = {
        {{}, "pnp, bulk, serial, user"},
        {{"--regions", "user,bulk"}, "bulk, user"},
        {{"--regions", "serial"}, "serial"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> arguments{"verify", Path("same.bin")};
        arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
        const TCliResult result = Run(arguments);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        const std::vector<std::string> lines = OutputLines(result.Out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "The device holds the bytes of " + Path("same.bin") + " in " + c.Regions + ".");
    }
}

// Another unit's file may hold the same bulk and user bytes: the verdict says whose it is, in
// restore's words.
TEST_F(TCliTest, VerifySaysWhoseUnitAFileOfAnotherSerialIs) {
    TImage other = Initial;
    for (std::size_t i = 0; i < 8; ++i)
        other[SerialSpan.First + i] = static_cast<uint8_t>(0x1111222233334444u >> (8 * i));
    WriteFile(Path("other.bin"), Bytes(other));
    const std::string whose =
        "the backup's serial region holds 1111-2222-3333-4444, this device's " + std::string(KnownSerialText);

    const TCliResult same = Run({"verify", Path("other.bin"), "--regions", "bulk,user"});
    EXPECT_EQ(same.ExitCode, 0) << same.Err;
    EXPECT_EQ(
        OutputLines(same.Out),
        Joined({IdentityLines(), {whose, "The device holds the bytes of " + Path("other.bin") + " in bulk, user."}}));
    const TCliResult differs = Run({"verify", Path("other.bin")});
    EXPECT_EQ(differs.ExitCode, 1);
    EXPECT_NE(differs.Out.find(whose + "\n"), std::string::npos) << differs.Out;
    const TCliResult json = Run({"verify", Path("other.bin"), "--regions", "bulk,user", "--json"});
    EXPECT_EQ(json.ExitCode, 0) << json.Err;
    EXPECT_EQ(
        QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).object()["other_unit"].toString().toStdString(),
        whose);
    // restore refuses the same file with the same words.
    const TCliResult restore = Run({"restore", Path("other.bin"), "--regions", "bulk"});
    EXPECT_EQ(restore.ExitCode, 2);
    EXPECT_NE(restore.Err.find(whose + ":"), std::string::npos) << restore.Err;
}

// The dry run tells of the mode byte exactly when the erase would set it.
TEST_F(TCliTest, DryRunDecidesTheModeByteAsTheEraseDoes) {
    const std::string modeLine = "Would set the EEPROM mode byte from C2 (firmware) to C0 (plain) after the bulk area";
    const struct {
        uint8_t Mode;
        std::vector<std::string> Options;
        bool SetsPlain;
    } cases[] = {
        {0xC2, {"--regions", "bulk"}, true},
        {0xC2, {"--regions", "bulk,user"}, true},
        {0xC2, {"--regions", "pnp,bulk", "--force"}, false},
        {0xC2, {"--regions", "user"}, false},
        {0xC0, {"--regions", "bulk"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Options[1] + " mode " + std::to_string(c.Mode));
        TImage image = Initial;
        image[0] = c.Mode;
        Sim.WriteImage(image);
        const std::size_t writesBefore = Writes().size();
        std::vector<std::string> arguments{"erase", "--dry-run"};
        arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
        const TCliResult dry = Run(arguments);
        EXPECT_EQ(dry.ExitCode, 0) << dry.Err;
        const std::vector<std::string> lines = OutputLines(dry.Out);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), modeLine), c.SetsPlain ? 1 : 0) << dry.Out;
        EXPECT_EQ(Writes().size(), writesBefore);

        // The erase itself, on the same image.
        std::vector<std::string> erase{"erase"};
        erase.insert(erase.end(), c.Options.begin(), c.Options.end());
        const TCliResult erased = Run(erase);
        EXPECT_EQ(erased.ExitCode, 0) << erased.Err;
        const bool setPlain = Sim.Eeprom()[0] == 0xC0 && c.Mode == 0xC2;
        EXPECT_EQ(setPlain, c.SetsPlain);
    }
}

// When start-up cannot read the mode byte (the first read fails), the erase reads it after the
// bulk area and decides then; the dry run says so instead of deciding from a byte it lacks.
TEST_F(TCliTest, DryRunTellsOfAModeByteReadAfterTheBulkArea) {
    Sim.Set("READ_STATUS", "31");
    Sim.Set("FAILING_READS", "1");
    const TCliResult dry = Run({"erase", "--dry-run", "--regions", "bulk"});
    EXPECT_EQ(dry.ExitCode, 0) << dry.Err;
    EXPECT_EQ(OutputLines(dry.Out),
              Joined({IdentityLines("FF (???)"),
                      {"Dry run: nothing is written.",
                       "Would erase Firmware (8-7663): 4 passes (random, zeros, ones, zeros), then read back",
                       "Would read the EEPROM mode byte after the bulk area (it could not be read now) and set it "
                       "to C0 (plain) if it holds C2 (firmware)"}}));
    const TCliResult erased = Run({"erase", "--regions", "bulk"});
    EXPECT_EQ(erased.ExitCode, 0) << erased.Err;
    EXPECT_EQ(Sim.Eeprom()[0], 0xC0);
}

// A unit still plugged in after its erase is not the next unit: the batch waits until it is
// gone. The first unit stays plugged for three rescans.
TEST_F(TCliTest, TheBatchWaitsForTheUnplugBeforeTheNextUnit) {
    const std::string reports = Path("reports") + "/";
    std::filesystem::create_directory(reports);
    Sim.Set("SEQUENCE", "1111222233334444@3,AAAABBBBCCCCDDDD");
    const TCliResult result = Run({"erase", "--repeat", "--wait", "1", "--report", reports});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    std::map<std::string, int> erased;
    // Each unit's report; the folder also holds the journal and the batch's list.
    for (const auto &entry : std::filesystem::directory_iterator(reports)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".json" && name.rfind("batch_", 0) != 0)
            ++erased[ReadJson(entry.path().string())["serial_text_before"].toString().toStdString()];
    }
    EXPECT_EQ(erased, (std::map<std::string, int>{{"1111-2222-3333-4444", 1}, {"AAAA-BBBB-CCCC-DDDD", 1}}));
    const std::vector<std::string> lines = OutputLines(result.Out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Done."), 2) << result.Out;
}

// The restore's record names its image so that it can be found and checked: by its absolute
// path and its bytes' SHA-256, beside the name as given.
TEST_F(TCliTest, TheRestoreRecordCarriesTheImagesPathAndDigest) {
    TImage image = Initial;
    image[BulkSpan.First] ^= 0x55;
    WriteFile(Path("unit.bin"), Bytes(image));
    // Named from the working folder the program starts in (this test's own).
    const std::string relative = std::filesystem::relative(Path("unit.bin")).string();
    ASSERT_NE(relative.front(), '/');
    const TCliResult result = Run({"restore", relative, "--regions", "bulk", "--report", Path("r.json")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const QJsonObject report = ReadJson(Path("r.json"));
    EXPECT_EQ(report["image"].toString().toStdString(), relative);
    EXPECT_EQ(report["image_path"].toString().toStdString(),
              std::filesystem::absolute(Path("unit.bin")).lexically_normal().string());
    EXPECT_EQ(report["image_sha256"].toString().toStdString(),
              QCryptographicHash::hash(QByteArray::fromStdString(Bytes(image)), QCryptographicHash::Sha256)
                  .toHex()
                  .toStdString());
    EXPECT_GE(report["duration_seconds"].toDouble(-1), 0.0);
}

} // namespace
