// The names a folder gives its files: a taken name gets the next counter, never replaced,
// and no temporary file is left beside them.

#include "cli/Destination.h"

#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives "".
std::string Contents(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// With stem.json and stem-2.json taken, the first write gets counter 3. The second, made after it,
// gets 4, and neither existing file is touched.
TEST(DestinationTest, ATakenNameInAFolderGetsTheNextCounterAndIsLeftAlone) {
    const std::string folder = MakeTemporaryFolder();
    const std::string stem = "0000-0000-0000-0000_erase_20261216T135007.123Z";
    std::ofstream(folder + "/" + stem + ".json") << "an earlier report";
    std::ofstream(folder + "/" + stem + "-2.json") << "another";
    TDestination destination{"--report", folder, false, TReplace::Never};
    // An empty string means the destination was accepted, and Folder is set because the path is an
    // existing directory.
    ASSERT_EQ(CheckDestination(destination), "");
    ASSERT_TRUE(destination.Folder);

    const TWrittenFile first = WriteDestination(destination, stem, ".json", "{}", false);
    const TWrittenFile second = WriteDestination(destination, stem, ".json", "[]", true);

    EXPECT_TRUE(first.Write.Written) << first.Write.Error;
    EXPECT_EQ(first.Path, folder + "/" + stem + "-3.json");
    EXPECT_EQ(second.Path, folder + "/" + stem + "-4.json");
    EXPECT_EQ(Contents(first.Path), "{}");
    EXPECT_EQ(Contents(second.Path), "[]");
    EXPECT_EQ(Contents(folder + "/" + stem + ".json"), "an earlier report");
    EXPECT_EQ(Contents(folder + "/" + stem + "-2.json"), "another");
    // Exactly four entries show that no temporary file was left beside the reports.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
    fs::remove_all(folder);
}

// TReplace::Never is enforced when the file is written, not only when it is checked.
TEST(DestinationTest, AFileThatMayNotBeReplacedIsNeverReplacedEvenIfMadeAfterTheCheck) {
    const std::string folder = MakeTemporaryFolder();
    const std::string path = folder + "/unit.bin";
    TDestination destination{"--backup", path, false, TReplace::Never};
    ASSERT_EQ(CheckDestination(destination), "");
    // Another program makes the name between the check and the write.
    std::ofstream(path) << "made meanwhile";

    // The stem and extension are empty because this destination names the file itself, not a
    // folder.
    const TWrittenFile file = WriteDestination(destination, "", "", std::string(8192, 'x'), true);

    EXPECT_FALSE(file.Write.Written);
    EXPECT_TRUE(file.Write.NameTaken);
    EXPECT_EQ(file.Write.Error, path + ": File exists");
    EXPECT_EQ(Contents(path), "made meanwhile");
    // One entry shows that the refused 8192-byte write left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

} // namespace
