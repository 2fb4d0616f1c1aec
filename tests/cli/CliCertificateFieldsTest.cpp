// What a certificate of sanitization takes from a record: its version and id, the category,
// the media, who did and who verified it, the station's organisation and location, and the
// digests of the whole EEPROM before the first write and after the last check; and every
// command's --json.

#include "tests/cli/CliFixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <filesystem>

namespace {

// Hashes the raw image bytes and returns lowercase hex, the form the records' digest fields are
// compared in. The size is cast to int, which an 8192-byte image fits.
QString Sha256(const TImage &image) {
    return QCryptographicHash::hash(
               QByteArray(reinterpret_cast<const char *>(image.data()), static_cast<int>(image.size())),
               QCryptographicHash::Sha256)
        .toHex();
}

// Uses EXPECT, not ASSERT, so a parse failure is recorded with the text, and the caller gets an
// empty object whose lookups then fail their own checks.
QJsonObject ParsedObject(const std::string &text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// Accepts only lowercase hex in 8-4-4-4-12 groups. The third group must start with 4 and the
// fourth with 8, 9, a or b, so a UUID of another version or variant is refused.
bool IsUuid4(const QString &text) {
    return QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
        .match(text)
        .hasMatch();
}

TEST_F(TCliTest, EveryRecordStartsWithItsSchemaAndItsOwnRandomId) {
    ASSERT_EQ(Run({"erase", "--report", Path("one.json")}).ExitCode, 0);
    // Puts the starting image back, so the second erase starts from the same device state as the
    // first.
    Sim.WriteImage(Initial);
    ASSERT_EQ(Run({"erase", "--report", Path("two.json")}).ExitCode, 0);
    const std::string text = ReadFile(Path("one.json"));
    // Checks the file's exact leading text: schema is the first key and record_id the second, with
    // four-space indentation.
    EXPECT_EQ(text.rfind("{\n    \"schema\": \"vorlix-record/1\",\n    \"record_id\": \"", 0), 0u) << text;
    const QString one = ReadJson(Path("one.json"))["record_id"].toString();
    const QString two = ReadJson(Path("two.json"))["record_id"].toString();
    EXPECT_TRUE(IsUuid4(one)) << one.toStdString();
    EXPECT_TRUE(IsUuid4(two)) << two.toStdString();
    // Two runs on the same image must still get different ids, so the id cannot come from the
    // device's contents.
    EXPECT_NE(one, two);
}

TEST_F(TCliTest, RecordNamesTheCategoryTheMediaAndWhoDidAndVerifiedIt) {
    const TCliResult result = Run({"erase", "--regions", "bulk,serial", "--report", Path("r.json"), "--operator",
                                   "J. Doe", "--verifier", "A. Smith", "--asset", "INV-0042"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const QJsonObject report = ReadJson(Path("r.json"));
    // The sanitization's verification must equal the one under method, so the two fields cannot
    // drift apart.
    EXPECT_EQ(report["sanitization"].toObject(),
              QJsonObject({{"category", "clear"},
                           {"method", "overwrite"},
                           {"verification", report["method"]["verification"].toString()}}));
    // The media lists only the regions that were asked for, here bulk and serial, not all four.
    EXPECT_EQ(report["media"].toObject(),
              QJsonObject({{"type", "EEPROM"}, {"size_bytes", 8192}, {"regions", QJsonArray({"bulk", "serial"})}}));
    EXPECT_EQ(report["operator"].toString(), "J. Doe");
    EXPECT_EQ(report["verifier"].toString(), "A. Smith");
    EXPECT_EQ(report["asset_tag"].toString(), "INV-0042");
    // Not given, not there.
    for (const char *absent : {"organisation", "location", "note"})
        EXPECT_FALSE(report.contains(absent)) << absent;

    // A restore's record names its own method; the options go before the command too.
    WriteFile(Path("image.bin"), std::string(Initial.begin(), Initial.end()));
    // The global options come before the subcommand here. The report must still carry them, so the
    // options are taken on either side of it.
    ASSERT_EQ(Run({"--asset", "INV-7", "--verifier", "B", "restore", Path("image.bin"), "--regions", "user",
                   "--other-unit", "--report", Path("restore.json")})
                  .ExitCode,
              0);
    const QJsonObject restored = ReadJson(Path("restore.json"));
    EXPECT_EQ(restored["sanitization"]["method"].toString(), "restore");
    EXPECT_EQ(restored["media"]["regions"].toArray(), QJsonArray({"user"}));
    EXPECT_EQ(restored["asset_tag"].toString(), "INV-7");
    EXPECT_EQ(restored["verifier"].toString(), "B");
}

TEST_F(TCliTest, DigestsAreOfTheWholeImageBeforeTheFirstWriteAndAfterTheLastCheck) {
    // Without a backup the image is read anyway, once, before the first write; after the last
    // check it is read once more, whole.
    ASSERT_EQ(Run({"erase", "--report", Path("r.json")}).ExitCode, 0);
    QJsonObject report = ReadJson(Path("r.json"));
    EXPECT_EQ(report["image_sha256_before"].toString(), Sha256(Initial));
    EXPECT_EQ(report["image_sha256_after"].toString(), Sha256(Sim.Eeprom()));
    // Guards against a digest pair that would match only because nothing was changed.
    EXPECT_NE(Sha256(Initial), Sha256(Sim.Eeprom()));
    const std::vector<std::string> calls = Sim.CallNames();
    const std::string whole = "GenericVendorRead 0 162 0 0 8192";
    const auto firstWrite = std::find_if(
        calls.begin(), calls.end(), [](const std::string &call) { return call.rfind("GenericVendorWrite", 0) == 0; });
    // base() of the reverse iterator points one past the last write, so the range from lastWrite
    // to end() holds only the calls after it.
    const auto lastWrite = std::find_if(calls.rbegin(), calls.rend(), [](const std::string &call) {
                               return call.rfind("GenericVendorWrite", 0) == 0;
                           }).base();
    // Exactly one whole-image read before the first write and one after the last write. An extra
    // read on either side, or a missing one, fails.
    EXPECT_EQ(std::count(calls.begin(), firstWrite, whole), 1);
    EXPECT_EQ(std::count(lastWrite, calls.end(), whole), 1);
    ASSERT_FALSE(calls.empty());
    // The whole-image read after the checks must be the very last device call.
    EXPECT_EQ(calls.back().rfind(whole, 0), 0u) << calls.back();

    // With a backup, the backup's one read serves both: its digest and the image's are one.
    Sim.WriteImage(Initial);
    // Resets the device and the call log, so the count below covers only the backup run.
    Sim.ForgetCalls();
    ASSERT_EQ(Run({"erase", "--backup", Path("unit.bin"), "--report", Path("b.json")}).ExitCode, 0);
    report = ReadJson(Path("b.json"));
    EXPECT_EQ(report["image_sha256_before"].toString(), Sha256(Initial));
    EXPECT_EQ(report["backup_sha256"].toString(), Sha256(Initial));
    const std::vector<std::string> backupCalls = Sim.CallNames();
    // Two whole reads in all: the backup's, which also gives the digest before, and the one after
    // the last check. A separate read for the digest before would make it three.
    EXPECT_EQ(std::count(backupCalls.begin(), backupCalls.end(), whole), 2);

    // A restore: what the unit held before it, and the image it holds after.
    TImage other = Initial;
    // Only the user area, from UserSpan.First to the end, becomes 0x33. The serial span lies below
    // it and is left as in Initial.
    std::fill(other.begin() + UserSpan.First, other.end(), 0x33);
    WriteFile(Path("other.bin"), std::string(other.begin(), other.end()));
    // The device at this point holds what the previous erase left, which is what the restore's
    // digest before must describe.
    const TImage before = Sim.Eeprom();
    ASSERT_EQ(Run({"restore", Path("other.bin"), "--regions", "user", "--report", Path("restore.json")}).ExitCode, 0);
    report = ReadJson(Path("restore.json"));
    EXPECT_EQ(report["image_sha256_before"].toString(), Sha256(before));
    EXPECT_EQ(report["image_sha256_after"].toString(), Sha256(Sim.Eeprom()));
}

TEST_F(TCliTest, AFailedCheckCountsTheDifferingBytesOfItsRegionAndTheImageAfterIsRead) {
    // 20-29 keep their bytes: ten of the bulk area's bytes are not zeros after the erase.
    Sim.Set("PROTECT", "20-29");
    const TCliResult result = Run({"erase", "--report", Path("r.json")});
    EXPECT_EQ(result.ExitCode, 1);
    const QJsonObject report = ReadJson(Path("r.json"));
    EXPECT_EQ(report["result"].toString(), "failed");
    const QJsonObject bulk = ReportRegion(report, "bulk");
    EXPECT_EQ(bulk["failed_address"].toInt(), 20);
    EXPECT_EQ(bulk["differing_bytes"].toInt(), 10);
    EXPECT_FALSE(ReportRegion(report, "user").contains("differing_bytes"));
    // Even a failed run reads the image after its checks.
    EXPECT_EQ(report["image_sha256_after"].toString(), Sha256(Sim.Eeprom()));

    // A restore's check counts the bytes that are not the image's.
    TImage image(8192, 0x5A);
    // The image is 0x5A throughout, except byte 0 and the serial span, which hold the unit's own
    // bytes.
    image[0] = 0xC2;
    std::copy(Initial.begin() + SerialSpan.First, Initial.begin() + SerialSpan.First + SerialSpan.Length,
              image.begin() + SerialSpan.First);
    WriteFile(Path("image.bin"), std::string(image.begin(), image.end()));
    // Addresses 7700 to 7703 make four user-area bytes that keep their old values. The restore's
    // check therefore fails at 7700 with 4 bytes that differ from the image.
    Sim.Set("PROTECT", "7700-7703");
    EXPECT_EQ(Run({"restore", Path("image.bin"), "--regions", "user", "--report", Path("restore.json")}).ExitCode, 1);
    const QJsonObject user = ReportRegion(ReadJson(Path("restore.json")), "user");
    EXPECT_EQ(user["failed_address"].toInt(), 7700);
    EXPECT_EQ(user["differing_bytes"].toInt(), 4);
}

TEST_F(TCliTest, AStopLeavesNoImageAfter) {
    // Sets the simulator's PAGE_WRITE_US, so that the run is still writing when it is stopped
    // after pass 2 begins.
    Sim.Set("PAGE_WRITE_US", "2000");
    TCliProcess process({"erase", "--report", Path("report.json")});
    ASSERT_TRUE(process.WaitForOutput(" ... pass 2 of 4 (zeros)"));
    process.Terminate();
    // 143 is 128 plus 15, the usual status of a process ended by SIGTERM.
    EXPECT_EQ(process.Finish().ExitCode, 143);
    const QJsonObject report = ReadJson(Path("report.json"));
    EXPECT_EQ(report["result"].toString(), "stopped");
    EXPECT_EQ(report["image_sha256_before"].toString(), Sha256(Initial));
    // A stopped run records the digest it took before the first write, but takes no digest after.
    EXPECT_FALSE(report.contains("image_sha256_after"));
}

// The station's settings file.
class TStationTest : public TCliTest {
protected:
    // Writes the contents under the test folder and returns the path, for use with --station.
    std::string Station(const std::string &name, const std::string &contents) const {
        WriteFile(Path(name), contents);
        return Path(name);
    }
};

TEST_F(TStationTest, OrganisationLocationAndOperatorComeFromTheStationFile) {
    std::filesystem::create_directory(Path("records"));
    // The journal_folder value is built by splicing the records folder's path between two
    // raw-string halves of the JSON text.
    const std::string station = Station("station.json", R"({"organisation": "Acme Recycling Ltd",
        "location": "Hall 2, Bench 3", "operator": "Night Shift", "journal_folder": ")" +
                                                            Path("records") + R"("})");
    ASSERT_EQ(Run({"erase", "--station", station, "--report", Path("r.json")}).ExitCode, 0);
    // The journal is the station's.
    EXPECT_TRUE(FileExists(Path("records/journal.jsonl")));
    // The journal goes only to the station's folder, not next to the report.
    EXPECT_FALSE(FileExists(Path("journal.jsonl")));
    QJsonObject report = ReadJson(Path("r.json"));
    EXPECT_EQ(report["organisation"].toString(), "Acme Recycling Ltd");
    EXPECT_EQ(report["location"].toString(), "Hall 2, Bench 3");
    EXPECT_EQ(report["operator"].toString(), "Night Shift");
    // --operator wins over the station's.
    ASSERT_EQ(Run({"erase", "--station", station, "--operator", "J. Doe", "--report", Path("o.json")}).ExitCode, 0);
    EXPECT_EQ(ReadJson(Path("o.json"))["operator"].toString(), "J. Doe");
}

TEST_F(TStationTest, TheDefaultPlaceIsReadAndAMissingDefaultFileIsNone) {
    std::filesystem::create_directories(Path("config/vorlix"));
    Station("config/vorlix/station.json", R"({"location": "Dock 9"})");
    // The default station file is read from $XDG_CONFIG_HOME/vorlix/station.json. The second
    // environment points at a folder that has no such file.
    const TEnvironment place{{"XDG_CONFIG_HOME", Path("config")}};
    const TEnvironment none{{"XDG_CONFIG_HOME", Path("elsewhere")}};
    ASSERT_EQ(Run({"erase", "--report", Path("r.json")}, place).ExitCode, 0);
    EXPECT_EQ(ReadJson(Path("r.json"))["location"].toString(), "Dock 9");
    const TCliResult missing = Run({"erase", "--report", Path("m.json")}, none);
    // A default station file that is absent is not an error: the run succeeds and the record has
    // no location.
    EXPECT_EQ(missing.ExitCode, 0) << missing.Err;
    EXPECT_FALSE(ReadJson(Path("m.json")).contains("location"));
}

TEST_F(TStationTest, ABadStationFileIsRefusedNamingTheFileAndTheFieldBeforeTheDeviceIsTouched) {
    const struct {
        const char *Contents;
        std::string Said;
    } cases[] = {
        {R"({"organisation": "Acme", "locaton": "Hall 2"})", ": locaton: not a setting of a station"},
        {R"({"operator": 7})", ": operator: not a string"},
        {R"({"location": null})", ": location: not a string"},
        {R"(["organisation", "Acme"])", ": not a JSON object"},
        {R"({"organisation": "Acme",)", ": not valid JSON"},
        {"", ": not valid JSON"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Contents);
        const std::string station = Station("bad.json", c.Contents);
        // Every bad file is tried with both erase and restore. For restore, the bad file also
        // stands as the image argument, since refusal must come before any image is read.
        for (const std::vector<std::string> &command :
             {std::vector<std::string>{"erase", "--report", Path("r.json")},
              std::vector<std::string>{"restore", Path("bad.json"), "--regions", "user"}}) {
            std::vector<std::string> arguments = command;
            arguments.insert(arguments.end(), {"--station", station});
            const TCliResult result = Run(arguments);
            EXPECT_EQ(result.ExitCode, 2) << result.Err;
            // Exit status 2 with the station path followed by the reason, such as ": operator: not
            // a string".
            EXPECT_NE(result.Err.find(station + c.Said), std::string::npos) << result.Err;
        }
    }
    // A station file that was asked for and is not there is refused too.
    const TCliResult missing = Run({"erase", "--station", Path("none.json")});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Err.find(Path("none.json") + ": "), std::string::npos) << missing.Err;
    // The call log was never cleared in this test, so an empty log shows that none of the refused
    // runs made any device call.
    EXPECT_TRUE(Sim.CallLog().empty()) << Sim.CallLog().front();
    EXPECT_FALSE(FileExists(Path("r.json")));
}

TEST_F(TCliTest, EraseAndRestoreJsonPrintTheFinishedRecordAloneOnStdout) {
    const TCliResult erase = Run({"erase", "--json", "--report", Path("r.json"), "--asset", "A1"});
    ASSERT_EQ(erase.ExitCode, 0) << erase.Err;
    // With --json the whole of stdout is the report file's text, byte for byte.
    EXPECT_EQ(erase.Out, ReadFile(Path("r.json")));
    // The lines that go to stdout without --json go to stderr.
    EXPECT_NE(erase.Err.find("Found TARQO USB-EE Simulated Device\nSN: "), std::string::npos) << erase.Err;
    EXPECT_NE(erase.Err.find(" ... pass 4 of 4 (factory state)\n"), std::string::npos) << erase.Err;

    // Without a report file, the record is on stdout all the same.
    WriteFile(Path("image.bin"), std::string(Initial.begin(), Initial.end()));
    const TCliResult restore = Run({"restore", Path("image.bin"), "--regions", "bulk,user", "--json"});
    ASSERT_EQ(restore.ExitCode, 0) << restore.Err;
    const QJsonObject record = ParsedObject(restore.Out);
    EXPECT_EQ(record["schema"].toString(), "vorlix-record/1");
    EXPECT_EQ(record["result"].toString(), "restored");
    EXPECT_EQ(record["image_sha256_after"].toString(), Sha256(Sim.Eeprom()));
    EXPECT_NE(restore.Err.find("Restoring Firmware...\n"), std::string::npos) << restore.Err;

    // A failed erase prints its record too, with its result.
    Sim.Set("PROTECT", "7690-7690");
    const TCliResult failed = Run({"erase", "--json"});
    EXPECT_EQ(failed.ExitCode, 1);
    const QJsonObject failure = ParsedObject(failed.Out);
    EXPECT_EQ(failure["result"].toString(), "failed");
    EXPECT_EQ(failure["failure"].toString(), "verify failed at 1E0A");
    EXPECT_EQ(ReportRegion(failure, "user")["differing_bytes"].toInt(), 1);
}

TEST_F(TCliTest, BatchAndDryRunJsonAreOneDocumentEach) {
    Sim.Set("SEQUENCE", "1111222233334444,5555666677778888");
    // SEQUENCE gives the simulator two serials in turn. --repeat erases both units and --json
    // prints one array holding a record for each.
    const TCliResult batch = Run({"erase", "--repeat", "--wait", "2", "--json"});
    ASSERT_EQ(batch.ExitCode, 0) << batch.Err;
    QJsonParseError error;
    const QJsonArray records = QJsonDocument::fromJson(QByteArray::fromStdString(batch.Out), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << batch.Out;
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0]["serial_text_before"].toString(), "1111-2222-3333-4444");
    EXPECT_EQ(records[1]["serial_text_before"].toString(), "5555-6666-7777-8888");
    EXPECT_NE(records[0]["record_id"], records[1]["record_id"]);
    // The table goes to stderr.
    EXPECT_NE(batch.Err.find("5555-6666-7777-8888  erased   -"), std::string::npos) << batch.Err;

    Sim.ForgetCalls();
    const TCliResult dry = Run({"erase", "--dry-run", "--json", "--regions", "user"});
    ASSERT_EQ(dry.ExitCode, 0) << dry.Err;
    const QJsonObject plan = ParsedObject(dry.Out);
    EXPECT_EQ(plan["command"].toString(), "erase");
    EXPECT_TRUE(plan["dry_run"].toBool());
    EXPECT_EQ(plan["plan"].toArray(),
              QJsonArray({"Would erase User Area (7680-8191): 4 passes (random, zeros, ones, zeros), then read back"}));
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TCliTest, VerifyJsonIsTheVerdict) {
    WriteFile(Path("same.bin"), std::string(Initial.begin(), Initial.end()));
    TImage changed = Initial;
    // Bytes 7700 and 7701 lie in the user area and byte 100 lies in bulk.
    changed[7700] ^= 0xFF;
    changed[7701] ^= 0xFF;
    changed[100] ^= 0x01;
    WriteFile(Path("changed.bin"), std::string(changed.begin(), changed.end()));

    const TCliResult same = Run({"verify", Path("same.bin"), "--json"});
    EXPECT_EQ(same.ExitCode, 0) << same.Err;
    QJsonObject verdict = ParsedObject(same.Out);
    EXPECT_EQ(verdict["result"].toString(), "equal");
    EXPECT_EQ(verdict["differing_bytes"].toInt(), 0);
    EXPECT_EQ(verdict["regions"].toArray(), QJsonArray({"pnp", "bulk", "serial", "user"}));
    EXPECT_EQ(verdict["serial_text"].toString(), KnownSerialText);
    EXPECT_NE(same.Err.find("SN: "), std::string::npos);

    const TCliResult differs = Run({"verify", Path("changed.bin"), "--regions", "user", "--json"});
    EXPECT_EQ(differs.ExitCode, 1);
    verdict = ParsedObject(differs.Out);
    EXPECT_EQ(verdict["result"].toString(), "differs");
    EXPECT_EQ(verdict["regions"].toArray(), QJsonArray({"user"}));
    // Only the user area is compared, so bulk's changed byte 100 is not counted: 2, not 3.
    EXPECT_EQ(verdict["differing_bytes"].toInt(), 2);
    const QJsonObject difference = verdict["first_difference"].toObject();
    EXPECT_EQ(difference["address"].toInt(), 7700);
    // device_byte is the device's byte at the first difference, as two uppercase hex digits.
    EXPECT_EQ(difference["device_byte"].toString().toStdString(),
              QByteArray(1, static_cast<char>(Initial[7700])).toHex().toUpper().toStdString());

    // READ_STATUS 31 makes the verify fail; the failure text gives it in hex as 1F.
    Sim.Set("READ_STATUS", "31");
    const TCliResult failed = Run({"verify", Path("same.bin"), "--json"});
    EXPECT_EQ(failed.ExitCode, 1);
    verdict = ParsedObject(failed.Out);
    EXPECT_EQ(verdict["result"].toString(), "failed");
    EXPECT_EQ(verdict["failure"].toString(), "error 1F during verify");
}

TEST_F(TCliTest, DumpJsonHoldsTheBytesInHexAndTheirDigest) {
    const TCliResult dump = Run({"dump", "--json"});
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
    const QJsonObject json = ParsedObject(dump.Out);
    EXPECT_EQ(json["size_bytes"].toInt(), 8192);
    const QByteArray bytes = QByteArray::fromHex(json["hex"].toString().toLatin1());
    EXPECT_EQ(TImage(bytes.begin(), bytes.end()), Initial);
    // The hex is all lowercase.
    EXPECT_EQ(json["hex"].toString(), json["hex"].toString().toLower());
    EXPECT_EQ(json["sha256"].toString(), Sha256(Initial));
    EXPECT_EQ(json["serial_text"].toString(), KnownSerialText);

    // To a file, the same object.
    ASSERT_EQ(Run({"dump", "--json", "--output", Path("dump.json")}).ExitCode, 0);
    // With --output, the file holds the same text that stdout holds without it.
    EXPECT_EQ(ReadFile(Path("dump.json")), dump.Out);

    // It is a format of its own: raw bytes or the hex line do not go with it.
    for (const char *format : {"bin", "hex"}) {
        const TCliResult refused = Run({"dump", "--json", "--format", format});
        EXPECT_EQ(refused.ExitCode, 2) << format;
        EXPECT_NE(refused.Err.find("--json is the dump's format"), std::string::npos) << refused.Err;
        EXPECT_EQ(refused.Out, "");
    }
}

} // namespace
