// Every path an erase or a restore can take leaves a record that holds to the record's JSON
// Schema, as Debian's python3-jsonschema checks it (the fixture also checks every record any
// test leaves); and the schema refuses what a reader could not rely on.

#include "tests/cli/CliFixture.h"

#include <filesystem>
#include <functional>
#include <set>

namespace {

// Writes the serial into the eight bytes from SerialSpan.First, lowest byte first: for
// 0x1111222233334444, 0x44 lands at First and 0x11 at First + 7.
TImage ImageWithSerial(uint64_t serial) {
    TImage image = KnownImage();
    for (std::size_t i = 0; i < 8; ++i)
        image[SerialSpan.First + i] = static_cast<uint8_t>(serial >> (8 * i));
    return image;
}

TEST_F(TCliTest, TheRecordOfEveryPathHoldsToTheSchema) {
    // Every record of this test goes under one folder, so that RecordFiles can later find them all
    // and the count can be checked.
    std::filesystem::create_directory(Path("records"));
    const auto record = [&](const std::string &name) { return Path("records/" + name); };
    // The station file gives the organisation, location and operator that the fullest erase below
    // copies into its record.
    WriteFile(Path("station.json"), R"({"organisation": "Acme", "location": "Hall 2", "operator": "Shift B"})");

    // Erased, with every field a user or the station can give.
    EXPECT_EQ(Run({"erase", "--regions", "pnp,bulk,serial,user", "--force", "--backup", Path("unit.bin"), "--report",
                   record("erased.json"), "--station", Path("station.json"), "--verifier", "A. Smith", "--asset",
                   "INV-1", "--note", "rack 4"})
                  .ExitCode,
              0);
    // Restored, then a restore whose check fails.
    EXPECT_EQ(Run({"restore", Path("unit.bin"), "--regions", "pnp,bulk,serial,user", "--force", "--other-unit",
                   "--report", record("restored.json")})
                  .ExitCode,
              0);
    // This simulator setting is passed to the runs whose check must fail; with it, both the
    // restore and the erase below exit 1.
    const TEnvironment kept{{"VORLIX_SIM_PROTECT", "7700-7703"}};
    // The image keeps Initial up to the user area and is zero from UserSpan.First to the end, so a
    // restore of "user" has bytes to write and then check.
    TImage zeros = Initial;
    std::fill(zeros.begin() + UserSpan.First, zeros.end(), 0);
    WriteFile(Path("zeros.bin"), std::string(zeros.begin(), zeros.end()));
    EXPECT_EQ(Run({"restore", Path("zeros.bin"), "--regions", "user", "--report", record("restore-failed.json")}, kept)
                  .ExitCode,
              1);
    // An erase whose check fails, one whose write fails, one whose first read fails.
    Sim.WriteImage(Initial);
    EXPECT_EQ(Run({"erase", "--report", record("verify-failed.json")}, kept).ExitCode, 1);
    EXPECT_EQ(Run({"erase", "--report", record("write-failed.json")}, {{"VORLIX_SIM_WRITE_STATUS", "30"}}).ExitCode, 1);
    EXPECT_EQ(Run({"erase", "--report", record("read-failed.json")}, {{"VORLIX_SIM_READ_STATUS", "31"}}).ExitCode, 1);
    // Stopped, and the started record as it is on disk while the erase runs.
    Sim.WriteImage(Initial);
    {
        // The modelled page write time keeps the erase running long enough for the record on disk
        // to be caught before the erase ends.
        TCliProcess process({"erase", "--report", record("stopped.json")}, {{"VORLIX_SIM_PAGE_WRITE_US", "2000"}});
        ASSERT_TRUE(process.WaitForOutput(" ... pass 2 of 4 (zeros)"));
        // The report file later becomes the stopped record, so it is copied while the erase is
        // still on pass 2 to keep the started one.
        WriteFile(record("started.json"), ReadFile(record("stopped.json")));
        process.Terminate();
        // 143 is 128 plus SIGTERM.
        EXPECT_EQ(process.Finish().ExitCode, 143);
    }
    // A batch of two units, a record each.
    const TImage first = ImageWithSerial(0x1111222233334444u);
    // The two serials differ so that the batch writes two records under distinct names in the one
    // folder.
    const TImage second = ImageWithSerial(0x5555666677778888u);
    WriteFile(Path("first.bin"), std::string(first.begin(), first.end()));
    WriteFile(Path("second.bin"), std::string(second.begin(), second.end()));
    // SEQUENCE pairs each serial, in hex, with the image file that device uses, in the order the
    // devices appear.
    Sim.Set("SEQUENCE", "1111222233334444=" + Path("first.bin") + ",5555666677778888=" + Path("second.bin"));
    std::filesystem::create_directory(record("batch"));
    // The batch ends when no third device comes within the two-second wait, and gives one record
    // per unit in the folder.
    EXPECT_EQ(Run({"erase", "--repeat", "--wait", "2", "--report", record("batch")}).ExitCode, 0);

    // The names are collected so that a wrong count shows which records are there.
    const std::vector<std::string> files = RecordFiles(Path("records"));
    std::string names;
    for (const std::string &file : files)
        names += file.substr(file.rfind('/') + 1) + " ";
    // There are ten records: erased, restored, restore-failed, verify-failed, write-failed,
    // read-failed, stopped, started, and two from the batch.
    ASSERT_EQ(files.size(), 10u) << names;
    std::set<std::string> results;
    for (const std::string &file : files)
        results.insert(ReadJson(file)["result"].toString().toStdString());
    // Four of the ten share "failed", so the set has five results, and each of them must appear.
    EXPECT_EQ(results, (std::set<std::string>{"started", "erased", "restored", "failed", "stopped"}));
    // An empty string means the schema check found no problem in any of the ten files.
    EXPECT_EQ(RecordProblems(files), "");
}

// One change to a valid record that the schema must refuse.
struct TBrokenRecord {
    // Names the case in the trace, so that a schema which accepts it says which change got
    // through.
    const char *What;
    // Changes the copy of the valid record in place; each case makes one change.
    std::function<void(QJsonObject &)> Break;
};

void Remove(QJsonObject &record, const char *key) { record.remove(key); }

// object is taken by value, and a nested object read through toObject() is a copy, so the caller
// must assign the result back for the change to take hold.
QJsonObject Edited(QJsonObject object, const char *key, const QJsonValue &value) {
    object[key] = value;
    return object;
}

TEST_F(TCliTest, TheSchemaRefusesWhatAReaderCouldNotRelyOn) {
    // A real erase gives the valid record; "--operator" is passed so that the record has an
    // operator field for the empty-operator case to change.
    ASSERT_EQ(Run({"erase", "--report", Path("valid.json"), "--operator", "J. Doe"}).ExitCode, 0);
    const QJsonObject valid = ReadJson(Path("valid.json"));
    // The unchanged record must pass first, so that each refusal below comes from its one change
    // alone.
    ASSERT_EQ(RecordProblems({Path("valid.json")}), "");

    const std::vector<TBrokenRecord> cases{
        {"no schema", [](QJsonObject &r) { Remove(r, "schema"); }},
        {"another version", [](QJsonObject &r) { r["schema"] = "vorlix-record/2"; }},
        {"no record id", [](QJsonObject &r) { Remove(r, "record_id"); }},
        {"an id of UUID version 1", [](QJsonObject &r) { r["record_id"] = "c232ab00-9414-11ec-b3c8-9f6bdeced846"; }},
        {"an upper-case id", [](QJsonObject &r) { r["record_id"] = r["record_id"].toString().toUpper(); }},
        {"an unknown result", [](QJsonObject &r) { r["result"] = "done"; }},
        {"a restore's result on an erase", [](QJsonObject &r) { r["result"] = "restored"; }},
        {"another category",
         [](QJsonObject &r) { r["sanitization"] = Edited(r["sanitization"].toObject(), "category", "purge"); }},
        {"other media", [](QJsonObject &r) { r["media"] = Edited(r["media"].toObject(), "size_bytes", 4096); }},
        {"an unknown region in the media",
         [](QJsonObject &r) { r["media"] = Edited(r["media"].toObject(), "regions", QJsonArray({"firmware"})); }},
        {"an unknown field", [](QJsonObject &r) { r["operater"] = "J. Doe"; }},
        {"an empty operator", [](QJsonObject &r) { r["operator"] = ""; }},
        {"an upper-case digest",
         [](QJsonObject &r) { r["image_sha256_after"] = r["image_sha256_after"].toString().toUpper(); }},
        {"an erased unit without the digest after", [](QJsonObject &r) { Remove(r, "image_sha256_after"); }},
        {"a finished record without its end", [](QJsonObject &r) { Remove(r, "end_time"); }},
        {"a time without milliseconds", [](QJsonObject &r) { r["start_time"] = "2026-12-17T13:00:00Z"; }},
        {"a backup without its digest", [](QJsonObject &r) { r["backup"] = "/tmp/unit.bin"; }},
        {"differing bytes without the first address",
         [](QJsonObject &r) {
             // A QJsonArray taken out of the record is a copy: the first region is edited in it,
             // then the whole array is put back.
             QJsonArray regions = r["regions"].toArray();
             regions[0] = Edited(regions[0].toObject(), "differing_bytes", 3);
             r["regions"] = regions;
         }},
        {"a region's count as text",
         [](QJsonObject &r) {
             QJsonArray regions = r["regions"].toArray();
             regions[0] = Edited(regions[0].toObject(), "passes_written", "4");
             r["regions"] = regions;
         }},
    };
    for (const TBrokenRecord &c : cases) {
        SCOPED_TRACE(c.What);
        QJsonObject broken = valid;
        c.Break(broken);
        // This catches a case that changes nothing, such as upper-casing a value that has no
        // letters, which would otherwise pass without testing anything.
        ASSERT_NE(broken, valid);
        // Each case overwrites the same file, so each check sees only its own change.
        const std::string file = Path("broken.txt");
        WriteFile(file, QJsonDocument(broken).toJson().toStdString());
        // A non-empty problem text means the schema refused the broken record.
        EXPECT_NE(RecordProblems({file}), "");
    }
}

} // namespace
