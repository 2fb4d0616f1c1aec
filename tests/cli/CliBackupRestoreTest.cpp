// Undoing an erase: a backup taken before the first write, all four regions erased, then
// restored from the backup, gives back the device's image byte for byte; both reports say so.

#include "tests/cli/CliFixture.h"

#include <algorithm>
#include <filesystem>

namespace {

// Erases all four regions with --force and a backup file. The backup must hold the whole starting
// image, and the device must end with every byte zero, so no region is left out.
TEST_F(TCliTest, BackupEraseAndRestoreOfAllRegionsGivesBackTheImage) {
    const TCliResult erase = Run({"erase", "--regions", "pnp,bulk,serial,user", "--force", "--backup",
                                  Path("backup.bin"), "--report", Path("erase.json")});
    ASSERT_EQ(erase.ExitCode, 0) << erase.Err;
    EXPECT_EQ(ReadImageFile(Path("backup.bin")), Initial);
    // TImage(8192, 0) is the whole 8192-byte EEPROM, so every one of the four regions was zeroed.
    EXPECT_EQ(Sim.Eeprom(), TImage(8192, 0));
    // The backup's read is the first EEPROM request after the identity, before any write.
    const std::vector<std::string> calls = Sim.CallNames();
    // If the backup read was never logged, backupRead is end(). It then cannot compare less than
    // firstWrite, so the ordering check fails instead of passing by accident.
    const auto backupRead = std::find(calls.begin(), calls.end(), "GenericVendorRead 0 162 0 0 8192");
    // rfind with position 0 only matches at the start of the string, so this finds the first call
    // whose name begins with GenericVendorWrite.
    const auto firstWrite = std::find_if(
        calls.begin(), calls.end(), [](const std::string &call) { return call.rfind("GenericVendorWrite", 0) == 0; });
    EXPECT_LT(backupRead, firstWrite);

    const QJsonObject erased = ReadJson(Path("erase.json"));
    EXPECT_EQ(erased["result"].toString(), "erased");
    EXPECT_EQ(erased["backup"].toString().toStdString(), Path("backup.bin"));
    EXPECT_EQ(erased["serial_text_after"].toString(), "0000-0000-0000-0000");
    EXPECT_EQ(erased["mode_text_after"].toString(), "00 (erased)");

    // Clears the erase's calls, so the writes checked below come from the restore alone.
    Sim.ForgetCalls();
    // The erased serial region cannot show that the backup is this unit's: --other-unit says so.
    const TCliResult restore = Run({"restore", Path("backup.bin"), "--regions", "pnp,bulk,serial,user", "--force",
                                    "--other-unit", "--report", Path("restore.json")});
    EXPECT_EQ(restore.ExitCode, 0) << restore.Err;
    // The identity lines are read before anything is restored, so they still show the erased mode
    // and the all-zero serial.
    EXPECT_EQ(OutputLines(restore.Out), Joined({IdentityLines("00 (erased)", "0000-0000-0000-0000"),
                                                {"Restoring PnP...", "Restoring Firmware...",
                                                 "Restoring SN & Hashes...", "Restoring User Area...", "Done."}}));
    EXPECT_EQ(Sim.Eeprom(), Initial);
    // One write per region.
    EXPECT_EQ(Writes(),
              (std::vector<std::string>{"GenericVendorWrite 0 162 0 0 8", "GenericVendorWrite 0 162 8 0 7656",
                                        "GenericVendorWrite 0 162 7664 0 16", "GenericVendorWrite 0 162 7680 0 512"}));

    const QJsonObject restored = ReadJson(Path("restore.json"));
    EXPECT_EQ(restored["command"].toString(), "restore");
    EXPECT_EQ(restored["result"].toString(), "restored");
    EXPECT_EQ(restored["serial_text_after"].toString(), KnownSerialText);
    EXPECT_EQ(restored["mode_text_after"].toString(), "C2 (firmware)");
    // The erase reports 4 passes per region and the restore 1. Each report must list exactly four
    // regions, and each must be verified. SCOPED_TRACE names the region on a failed check.
    for (const auto &[report, passes] : {std::pair{erased, 4}, std::pair{restored, 1}}) {
        ASSERT_EQ(report["regions"].toArray().size(), 4);
        for (const QJsonValue &region : report["regions"].toArray()) {
            SCOPED_TRACE(region["name"].toString().toStdString());
            EXPECT_TRUE(region["verified"].toBool());
            EXPECT_EQ(region["passes_written"].toInt(), passes);
        }
    }
}

TEST_F(TCliTest, ReportHoldsTheRunsParticularsAndGoesIntoAFolderByName) {
    // Passing a folder to --report lets the program choose the file's name; the folder then holds
    // exactly one .json file.
    ASSERT_EQ(Run({"erase", "--report", Path("")}).ExitCode, 0);
    std::vector<std::string> reports;
    for (const auto &entry : std::filesystem::directory_iterator(Path(""))) {
        if (entry.path().extension() == ".json")
            reports.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(reports.size(), 1u);
    const QJsonObject report = ReadJson(Path(reports[0]));
    const std::string start = report["start_time"].toString().toStdString();
    // "2026-12-16T13:50:07.123Z" gives "..._erase_20261216T135007.123Z.json".
    ASSERT_EQ(start.size(), 24u) << start;
    EXPECT_EQ(reports[0], std::string(KnownSerialText) + "_erase_" + start.substr(0, 4) + start.substr(5, 2) +
                              start.substr(8, 2) + "T" + start.substr(11, 2) + start.substr(14, 2) +
                              start.substr(17, 6) + "Z.json");
    // The ISO-style texts compare as strings in time order, so the end cannot be earlier than the
    // start.
    EXPECT_LE(report["start_time"].toString(), report["end_time"].toString());
    EXPECT_EQ(report["version"].toString(), PROJECT_VERSION);
    EXPECT_EQ(report["program"].toString(), "vorlix-cli");
    EXPECT_EQ(report["library"].toString().toStdString(), std::string(SIM_LIBRARY_DIR) + "/libdavlux.so");
    EXPECT_EQ(report["device"].toString(), "TARQO USB-EE Simulated Device");
    EXPECT_EQ(report["serial_text_before"].toString(), KnownSerialText);
    EXPECT_EQ(report["mode_text_before"].toString(), "C2 (firmware)");
    EXPECT_EQ(report["mode_text_after"].toString(), "C0 (plain)");
    const QJsonObject bulk = ReportRegion(report, "bulk");
    EXPECT_EQ(bulk["first_address"].toInt(), 8);
    EXPECT_EQ(bulk["length"].toInt(), 7656);
    const QJsonObject user = ReportRegion(report, "user");
    EXPECT_EQ(user["first_address"].toInt(), 7680);
    EXPECT_EQ(user["length"].toInt(), 512);
    EXPECT_FALSE(report.contains("failure"));
    // Nothing but the report and its journal was left in the folder: no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("")), std::filesystem::directory_iterator()), 4)
        << "eeprom.bin, calls.log, the report, its journal, nothing else";
}

} // namespace
