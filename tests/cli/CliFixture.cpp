/*
 * Gives the vorlix-cli tests their shared helpers: the known device image, byte-span checks,
 * expected output lines, file and JSON reading, and the check that records hold to their schema.
 * Each test builds a TCliTest, whose constructor writes the known image into the simulator and
 * points the station settings into the test's folder. Path derives that folder from where the
 * simulator keeps its image, so the fixture, the program and the helpers all look at one place.
 * After each test, TearDown collects the records under that folder with RecordFiles and passes
 * them to RecordProblems, which runs the schema validator when one is built in.
 */
#include "tests/cli/CliFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

TImage KnownImage() {
    TImage image(8192);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 131 + 7) % 255 + 1);
    image[0] = 0xC2;
    for (std::size_t i = 0; i < 8; ++i)
        image[SerialSpan.First + i] = static_cast<uint8_t>(KnownSerial >> (8 * i));
    return image;
}

bool AllZero(const TImage &image, TSpan span) {
    // The span must lie within the image; a span past the end reads beyond the vector.
    return std::all_of(image.begin() + span.First, image.begin() + span.First + span.Length,
                       [](uint8_t byte) { return byte == 0; });
}

bool SameBytes(const TImage &a, const TImage &b, TSpan span) {
    // b is read from span.First on for span.Length bytes, so it must be at least as long as a.
    return std::equal(a.begin() + span.First, a.begin() + span.First + span.Length, b.begin() + span.First);
}

std::vector<std::string> IdentityLines(const std::string &modeText, const std::string &serialText) {
    return {"Found TARQO USB-EE Simulated Device", "SN: " + serialText, "EEPROM Mode: " + modeText};
}

std::vector<std::string> EraseLines(const std::string &heading) {
    return {heading, " ... pass 1 of 4 (random)", " ... pass 2 of 4 (zeros)", " ... pass 3 of 4 (ones)",
            " ... pass 4 of 4 (factory state)"};
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string ReadFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, because the stream iterator at once
    // equals the end.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TImage ReadImageFile(const std::string &path) {
    const std::string bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

void WriteFile(const std::string &path, const std::string &contents) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
}

// True only when the file opens for reading, so one without read permission counts as absent.
bool FileExists(const std::string &path) { return std::ifstream(path).good(); }

QJsonObject ReadJson(const std::string &path) {
    // Text that is not JSON, or a missing file, gives an empty object, because a null
    // QJsonDocument has no object.
    return QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(path))).object();
}

QJsonObject ReportRegion(const QJsonObject &report, const char *name) {
    for (const QJsonValue &region : report["regions"].toArray()) {
        // The first region with that name is returned; later ones with the same name are never
        // looked at.
        if (region["name"].toString() == name)
            return region.toObject();
    }
    return {};
}

std::vector<std::string> RecordFiles(const std::string &folder) {
    std::vector<std::string> records;
    std::error_code error;
    // Any error, on opening or on moving on, ends the walk with what was found so far, without
    // throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().extension() != ".json")
            continue;
        // A report of a test's own making (a station file, an earlier file a name must not
        // replace) is no record; one that has lost its schema or id still is.
        const QJsonObject json = ReadJson(it->path().string());
        // A file counts as a record if it has a schema, or both a command and a result, so a
        // record with a damaged schema field is still validated.
        if (json.contains("schema") || (json.contains("command") && json.contains("result")))
            records.push_back(it->path().string());
    }
    std::sort(records.begin(), records.end());
    return records;
}

std::string RecordProblems(const std::vector<std::string> &files) {
#ifdef VORLIX_RECORD_VALIDATOR
    if (files.empty())
        return {};
    // Under names of their own: a record's file name may be any bytes, which the validator's
    // command line (through Qt's UTF-8) would not keep.
    namespace fs = std::filesystem;
    // The folder is named after the process id and the address of files, so a copy does not meet
    // another run's copies.
    const fs::path copies =
        fs::temp_directory_path() / ("vorlix-records-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                                     std::to_string(reinterpret_cast<std::uintptr_t>(&files)));
    fs::create_directories(copies);
    QStringList arguments{VORLIX_RECORD_VALIDATOR, VORLIX_RECORD_SCHEMA};
    std::string names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string copy = (copies / (std::to_string(i) + ".json")).string();
        WriteFile(copy, ReadFile(files[i]));
        arguments.append(QString::fromStdString(copy));
        names += copy + " is " + files[i] + "\n";
    }
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(VORLIX_PYTHON3, arguments);
    // Waits at most 60000 ms; a validator still running then is reported as not finished.
    const bool finished = validator.waitForFinished(60000);
    const std::string said = validator.readAll().toStdString();
    // The copies are removed before the result is judged, so none is left on any path.
    fs::remove_all(copies);
    if (!finished)
        return "the validator did not finish: " + validator.errorString().toStdString();
    if (validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 0)
        return {};
    // names maps each numbered copy back to the record's own path, so the validator's output can
    // be read against the real files.
    return "exit " + std::to_string(validator.exitCode()) + ": " + said + names;
#else
    (void)files;
    return {};
#endif
}

TCliTest::TCliTest() {
    Sim.WriteImage(Initial);
    // The station settings of the user who runs the tests are none of theirs: the default place
    // is an empty one in the test's folder, unless a test names another.
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
}

void TCliTest::TearDown() {
    const std::string &image = Sim.ImagePath();
    // The records are looked for in the folder that holds the simulator's image, the same folder
    // Path uses.
    const std::string problems = RecordProblems(RecordFiles(image.substr(0, image.rfind('/'))));
    EXPECT_EQ(problems, "") << "a record does not hold to the record's schema";
}

std::string TCliTest::Path(const std::string &name) const {
    const std::string &image = Sim.ImagePath();
    // The +1 keeps the trailing slash, so Path("") is the folder itself and Path(name) lies
    // directly in it.
    return image.substr(0, image.rfind('/') + 1) + name;
}

std::vector<std::string> TCliTest::Writes() const {
    std::vector<std::string> writes;
    for (const std::string &call : Sim.CallNames()) {
        // rfind with position 0 tests only the start of the call, so only calls named
        // GenericVendorWrite are kept.
        if (call.rfind("GenericVendorWrite ", 0) == 0)
            writes.push_back(call);
    }
    return writes;
}
