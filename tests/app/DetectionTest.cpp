// Start-up against the simulated device: detection with its boxes and retries, and the
// identity lines above the caution text.

#include "app/MainUnit.h"
#include "device/VendorLibrary.h"
#include "session/DeviceData.h"
#include "tests/app/AnsweredMessageBoxes.h"
#include "tests/support/CautionLines.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/SimulatedDevice.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<std::string> Lines(const QPlainTextEdit *pane) {
    std::vector<std::string> lines;
    for (const QString &line : pane->toPlainText().split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Startup : public testing::Test {
public:
    void Bind() {
        std::string error;
        ASSERT_TRUE(library.Bind(TVendorLibrary::FileName, error)) << error;
    }
    std::vector<std::string> DeviceLines() const { return Lines(form->findChild<QPlainTextEdit *>("DeviceMemo")); }
    void MakeForm(bool debugMode = false) { form = std::make_unique<TForm1>(library, device, debugMode); }

    TSimulatedDevice sim;
    TVendorLibrary library;
    TDeviceData device;
    std::unique_ptr<TForm1> form;
};

std::vector<std::string> IdentityCalls() {
    return {"QueryDeviceInfo 0", "GetDeviceSerialNumber 0", "GenericVendorRead 0 162 0 0 1"};
}

std::vector<std::string> RescanCalls(bool withClose) {
    std::vector<std::string> calls;
    if (withClose) {
        for (int slot = 0; slot < 32; ++slot)
            calls.push_back("DAVLUX_CloseDevice " + std::to_string(slot));
    }
    calls.push_back("GetDevices");
    calls.push_back("ResolveDeviceIndex 4294967293");
    return calls;
}

TEST_F(Startup, OneDeviceShowsItsIdentityAboveTheCautionText) {
    sim.Set("PRODUCT", "TARQO EE-8K");
    sim.Set("SERIAL", "0123456789ABCDEF");
    sim.Set("MODE", "C2");
    TAnsweredMessageBoxes boxes({});
    ASSERT_NO_FATAL_FAILURE(Bind());
    MakeForm();
    ASSERT_TRUE(form->FormCreate());

    EXPECT_TRUE(boxes.ShownBoxes().empty());
    EXPECT_EQ(DeviceLines(),
              Concat({"Found TARQO EE-8K", "SN: 0123-4567-89AB-CDEF", "EEPROM Mode: C2 (firmware)", ""}, CautionLines));
    EXPECT_EQ(sim.CallNames(), Concat({"ResolveDeviceIndex 4294967293"}, IdentityCalls()));
    EXPECT_EQ(device.DeviceIndex, 0u);
    EXPECT_EQ(device.SerialText, "0123-4567-89AB-CDEF");
    EXPECT_EQ(device.ModeText, "C2 (firmware)");
    EXPECT_FALSE(form->findChild<QPlainTextEdit *>("memoDebug")->isVisibleTo(form.get()));
}

TEST_F(Startup, ModeByteAndSerialComeFromTheDevicesEeprom) {
    std::vector<uint8_t> image(8192, 0x11);
    image[0] = 0x00;
    const uint8_t serial[8] = {0x10, 0, 0, 0, 0, 0, 0, 0};
    std::copy(serial, serial + 8, image.begin() + 7664);
    sim.WriteImage(image);
    TAnsweredMessageBoxes boxes({});
    ASSERT_NO_FATAL_FAILURE(Bind());
    MakeForm(true);
    ASSERT_TRUE(form->FormCreate());
    const std::vector<std::string> lines = DeviceLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "SN: 0000-0000-0000-0010");
    EXPECT_EQ(lines[2], "EEPROM Mode: 00 (erased)");
    EXPECT_TRUE(form->findChild<QPlainTextEdit *>("memoDebug")->isVisibleTo(form.get()));
}

TEST_F(Startup, UnreadableModeByteShowsAsUnknown) {
    sim.Set("READ_STATUS", "31");
    TAnsweredMessageBoxes boxes({});
    ASSERT_NO_FATAL_FAILURE(Bind());
    MakeForm();
    ASSERT_TRUE(form->FormCreate());
    EXPECT_EQ(DeviceLines().at(2), "EEPROM Mode: FF (???)");
}

struct UnreadableModeCase {
    const char *Name;
    const char *Mode;
    const char *ModeLine;
    bool PlainModeWritten;
};

void PrintTo(const UnreadableModeCase &testCase, std::ostream *stream) { *stream << testCase.Name; }

class UnreadableModeAtStart : public Startup, public testing::WithParamInterface<UnreadableModeCase> {};

// Only the start-up read of the mode byte fails; the erase reads the byte after the bulk area.
TEST_P(UnreadableModeAtStart, IsReadAfterTheBulkEraseAndDecidesTheFixUp) {
    const UnreadableModeCase &c = GetParam();
    sim.Set("MODE", c.Mode);
    sim.Set("READ_STATUS", "31");
    sim.Set("FAILING_READS", "1");
    TAnsweredMessageBoxes boxes({});
    ASSERT_NO_FATAL_FAILURE(Bind());
    MakeForm();
    ASSERT_TRUE(form->FormCreate());
    EXPECT_EQ(DeviceLines().at(2), "EEPROM Mode: FF (???)");
    EXPECT_TRUE(device.ModeReadFailed);

    form->findChild<QPushButton *>("butErase")->click();
    const std::vector<std::string> lines = DeviceLines();
    EXPECT_EQ(lines.at(2), c.ModeLine);
    EXPECT_EQ(lines.back(), "Done.");
    EXPECT_FALSE(device.ModeReadFailed);
    const std::vector<std::string> calls = sim.CallLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GenericVendorWrite 0 162 0 0 1 C0"), c.PlainModeWritten ? 1 : 0);
    EXPECT_EQ(sim.Eeprom().at(0), 0xC0);
}

INSTANTIATE_TEST_SUITE_P(Modes, UnreadableModeAtStart,
                         testing::Values(UnreadableModeCase{"Firmware", "C2", "EEPROM Mode: C0 (plain)", true},
                                         UnreadableModeCase{"Plain", "C0", "EEPROM Mode: C0 (plain)", false}),
                         [](const testing::TestParamInfo<UnreadableModeCase> &param) {
                             return std::string(param.param.Name);
                         });

// Plugging a device in while the box says there is none, then pressing Retry.
void ExpectRetryFindsThePluggedInDevice(Startup &test, TSimulatedDevice &sim, bool withClose) {
    sim.Set("DEVICES", "0");
    sim.Set("DEVICES_AFTER_RESCAN", "1");
    TAnsweredMessageBoxes boxes({IDRETRY});
    ASSERT_NO_FATAL_FAILURE(test.Bind());
    test.MakeForm();
    ASSERT_TRUE(test.form->FormCreate());

    ASSERT_EQ(boxes.ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes.ShownBoxes()[0].Text, "No TARQO USB devices found. Plug one in to erase it.");
    EXPECT_EQ(boxes.ShownBoxes()[0].Caption, "Vorlix - No Device Found");
    EXPECT_EQ(boxes.ShownBoxes()[0].Buttons, MB_RETRYCANCEL);
    EXPECT_EQ(test.library.HasCloseDevice(), withClose);
    EXPECT_EQ(sim.CallNames(),
              Concat(Concat({"ResolveDeviceIndex 4294967293"}, RescanCalls(withClose)), IdentityCalls()));
    EXPECT_EQ(test.DeviceLines().at(0).rfind("Found ", 0), 0u);
    EXPECT_EQ(test.DeviceLines().size(), 4 + CautionLines.size());
}

TEST_F(Startup, RetryClosesEverySlotRescansAndFindsThePluggedInDevice) {
    ExpectRetryFindsThePluggedInDevice(*this, sim, true);
}

// Runs against the library variant that lacks DAVLUX_CloseDevice.
TEST_F(Startup, NoCloseEntryRetryOnlyRescans) { ExpectRetryFindsThePluggedInDevice(*this, sim, false); }

TEST_F(Startup, RetryAsOftenAsTheUserPresses) {
    sim.Set("DEVICES", "0");
    sim.Set("DEVICES_AFTER_RESCAN", "0");
    TAnsweredMessageBoxes boxes({IDRETRY, IDRETRY, IDRETRY, IDCANCEL});
    ASSERT_NO_FATAL_FAILURE(Bind());
    MakeForm();
    EXPECT_FALSE(form->FormCreate());
    EXPECT_EQ(boxes.ShownBoxes().size(), 4u);
    const std::vector<std::string> calls = sim.CallNames();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetDevices"), 3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ResolveDeviceIndex 4294967293"), 4);
}

TEST_F(Startup, ImageHeldByAnotherProgramIsBusyUntilItLetsGo) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    // Loaded after the library under test, so that binding by name finds that one.
    TOtherProgram other;
    ASSERT_EQ(other.SetupError(), "");
    ASSERT_EQ(other.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    std::vector<std::string> texts;
    SetMessageBoxHandler([&](const std::string &text, const std::string &caption, unsigned) {
        texts.push_back(text + " / " + caption);
        other.CloseDevice(0);
        return IDRETRY;
    });
    MakeForm();
    const bool created = form->FormCreate();
    SetMessageBoxHandler({});
    ASSERT_TRUE(created);
    EXPECT_EQ(texts, std::vector<std::string>{"Error 16 detecting TARQO USB devices. / Vorlix - Error 16"});
    EXPECT_EQ(DeviceLines().at(0), "Found TARQO USB-EE Simulated Device");
    // Now the window holds the image and the other program finds it busy.
    EXPECT_EQ(other.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    EXPECT_EQ(ThreadLastErrorCode(), 16u);
}

struct NameCase {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Settings;
    std::string Line;
};

void PrintTo(const NameCase &testCase, std::ostream *stream) { *stream << testCase.Name; }

class DeviceName : public Startup, public testing::WithParamInterface<NameCase> {};

// The widest visual line of DeviceMemo against the width its text may take.
void ExpectEveryLineWithinThePane(const QPlainTextEdit *pane) {
    const qreal room = pane->viewport()->width() - 2 * pane->document()->documentMargin();
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int n = 0; n < layout->lineCount(); ++n)
            EXPECT_LE(layout->lineAt(n).naturalTextWidth(), room) << block.text().toStdString();
    }
}

TEST_P(DeviceName, ShowsAsOneLineOfTextThatWrapsWithinThePane) {
    const NameCase &c = GetParam();
    for (const auto &[setting, value] : c.Settings)
        sim.Set(setting, value);
    TAnsweredMessageBoxes boxes({});
    ASSERT_NO_FATAL_FAILURE(Bind());
    MakeForm();
    ASSERT_TRUE(form->FormCreate());
    form->show();
    QApplication::processEvents();

    const std::vector<std::string> lines = DeviceLines();
    EXPECT_EQ(lines.at(0), c.Line);
    EXPECT_EQ(lines.at(1).rfind("SN: ", 0), 0u) << "the name stays on its line";
    EXPECT_EQ(lines.size(), 4 + CautionLines.size());
    auto *pane = form->findChild<QPlainTextEdit *>("DeviceMemo");
    EXPECT_FALSE(pane->horizontalScrollBar()->isVisible());
    ExpectEveryLineWithinThePane(pane);
}

// Names that end near the pane's right edge: the product name grows a character at a time.
std::vector<NameCase> NameCases() {
    const std::string w260(260, 'W');
    std::vector<NameCase> cases = {
        {"Plain", {{"PRODUCT", "TARQO EE-8K"}}, "Found TARQO EE-8K"},
        {"NulInside", {{"PRODUCT", "TARQO"}, {"NAME_SIZE", "9"}}, "Found TARQO"},
        {"SizeBeyondTheText", {{"PRODUCT", "TARQO"}, {"NAME_SIZE", "260"}}, "Found TARQO"},
        {"QueryFailsWithoutTouchingTheSize", {{"PRODUCT", "TARQO"}, {"QUERY_STATUS", "31"}}, "Found "},
        {"CarriageReturnLineFeedTab", {{"PRODUCT", "TARQO\r\nEE\t8K"}}, "Found TARQO  EE 8K"},
        {"OtherControlCharacters", {{"PRODUCT", "\x01TARQO\x7F\x1B"}}, "Found  TARQO  "},
        {"TwoHundredSixtyCharacters", {{"PRODUCT", w260}}, "Found " + w260},
        {"MoreThanTheBufferHolds", {{"PRODUCT", w260 + "XYZ"}}, "Found " + w260},
    };
    const std::string longName = "TARQO USB-EE Simulated Device Mk II with a long name";
    for (std::size_t length = 18; length <= 40; ++length) {
        const std::string name = longName.substr(0, length);
        cases.push_back({"Length" + std::to_string(length), {{"PRODUCT", name}}, "Found " + name});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, DeviceName, testing::ValuesIn(NameCases()),
                         [](const testing::TestParamInfo<NameCase> &param) { return param.param.Name; });

struct FailureCase {
    const char *name;
    const char *setting;
    const char *value;
    const char *text;
    const char *caption;
};

class DetectionFailure : public Startup, public testing::WithParamInterface<FailureCase> {};

TEST_P(DetectionFailure, CancelEndsWithoutShowingTheWindowOrAskingTheDevice) {
    const FailureCase &c = GetParam();
    sim.Set(c.setting, c.value);
    TAnsweredMessageBoxes boxes({IDCANCEL});
    ASSERT_NO_FATAL_FAILURE(Bind());
    MakeForm();
    EXPECT_FALSE(form->FormCreate());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(boxes.ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes.ShownBoxes()[0].Text, c.text);
    EXPECT_EQ(boxes.ShownBoxes()[0].Caption, c.caption);
    EXPECT_EQ(sim.CallNames(), std::vector<std::string>{"ResolveDeviceIndex 4294967293"});
    EXPECT_EQ(DeviceLines(), CautionLines);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DetectionFailure,
    testing::Values(
        FailureCase{"NoDevice", "DEVICES", "0", "No TARQO USB devices found. Plug one in to erase it.",
                    "Vorlix - No Device Found"},
        FailureCase{"TwoDevices", "DEVICES", "2",
                    "Too many TARQO USB devices found; this program only erases one at a time.",
                    "Vorlix - Too Many Devices"},
        FailureCase{"Code31", "DETECT_ERROR", "31", "Error 31 detecting TARQO USB devices.", "Vorlix - Error 31"},
        FailureCase{"Code0", "DETECT_ERROR", "0", "Error 0 detecting TARQO USB devices.", "Vorlix - Error 0"},
        // An image the simulator cannot create is an error of its own, not a missing device.
        FailureCase{"ImageFolderMissing", "IMAGE", "/nonexistent-vorlix-folder/eeprom.bin",
                    "Error 5 detecting TARQO USB devices.", "Vorlix - Error 5"}),
    [](const testing::TestParamInfo<FailureCase> &param) { return std::string(param.param.name); });

} // namespace
