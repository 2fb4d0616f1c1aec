// The whole window on libdavlux.so from device/usb and one emulated device: start-up shows the
// device's identity, the default erase leaves bulk and user area in factory state with the mode
// set to plain, the dump shows what the device holds, and a device that goes away mid-erase
// ends the erase with its error line.

#include "app/MainUnit.h"
#include "window/CautionText.h"
#include "tests/app/AnsweredMessageBoxes.h"
#include "tests/usb/KnownEeprom.h"
#include "tests/usb/UsbLibraryFixture.h"
#include "text/DisplayText.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using TImage = std::vector<uint8_t>;

constexpr uint64_t KnownSerial = 0x5A170C9321E47B08u;
constexpr uint32_t NotConnectedStatus = 1167;

QStringList Lines(const std::vector<std::string> &lines) {
    QStringList list;
    for (const std::string &line : lines)
        list << QString::fromLatin1(line);
    return list;
}

QStringList ProgressLines(const char *regionLine) {
    return Lines({regionLine, " ... pass 1 of 4 (random)", " ... pass 2 of 4 (zeros)", " ... pass 3 of 4 (ones)",
                  " ... pass 4 of 4 (factory state)"});
}

bool Unchanged(const TImage &actual, const TImage &initial, std::size_t from, std::size_t to) {
    return std::equal(actual.begin() + from, actual.begin() + to, initial.begin() + from);
}

bool Zeroed(const TImage &actual, std::size_t from, std::size_t to) {
    return std::all_of(actual.begin() + from, actual.begin() + to, [](uint8_t byte) { return byte == 0; });
}

// The window found and shown as at start-up, on the emulated device holding KnownImage.
class TWindowEndToEndTest : public TUsbLibraryTest {
protected:
    void SetUp() override {
        TUsbLibraryTest::SetUp();
        Device = &Bus.AddDevice(ListedDevice(KnownSerialDescriptor));
        Device->SetEeprom(Initial);
        ASSERT_NO_FATAL_FAILURE(BindLibrary());
        Form = std::make_unique<TForm1>(Library, Data, false);
        ASSERT_TRUE(Form->FormCreate());
        ASSERT_TRUE(Boxes.ShownBoxes().empty()) << Boxes.ShownBoxes()[0].Text;
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    template <typename TControl> TControl *Control(const char *name) const {
        auto *control = Form->findChild<TControl *>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Click(const char *button) const { QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton); }
    QStringList DeviceLines() const { return Control<QPlainTextEdit>("DeviceMemo")->toPlainText().split('\n'); }
    QPlainTextEdit *DebugPane() const { return Control<QPlainTextEdit>("memoDebug"); }

    // DeviceMemo as start-up leaves it with the given mode line, followed by lines.
    static QStringList Memo(const char *modeLine, const QStringList &lines) {
        return Lines({"Found " + ListedDevice().Product, "SN: " + SerialToText(KnownSerial), modeLine, ""}) +
               QString::fromLatin1(CautionText).split('\n') + lines;
    }

    const TImage Initial = KnownEepromImage();
    TEmulatedUsbDevice *Device = nullptr;
    TAnsweredMessageBoxes Boxes{{}};
    TDeviceData Data;
    // Declared last, so the window goes before the library it calls.
    std::unique_ptr<TForm1> Form;
};

TEST_F(TWindowEndToEndTest, DefaultEraseLeavesFactoryStateInPlainModeAndTheDumpShowsIt) {
    EXPECT_EQ(DeviceLines(), Memo("EEPROM Mode: C2 (firmware)", {}));

    Click("butErase");

    EXPECT_EQ(DeviceLines(),
              Memo("EEPROM Mode: C0 (plain)", ProgressLines("Erasing Firmware...") +
                                                  ProgressLines("Erasing User Area...") + QStringList{"Done."}));
    const TImage image = Device->Eeprom();
    EXPECT_EQ(image[0], 0xC0);
    EXPECT_TRUE(Unchanged(image, Initial, 1, 8));
    EXPECT_TRUE(Zeroed(image, 8, 7664));
    EXPECT_TRUE(Unchanged(image, Initial, 7664, 7680));
    EXPECT_TRUE(Zeroed(image, 7680, 8192));
    EXPECT_FALSE(DebugPane()->isVisible());

    Click("butDump");

    EXPECT_TRUE(DebugPane()->isVisible());
    const QStringList dump = DebugPane()->toPlainText().split('\n');
    EXPECT_EQ(dump.back().toStdString(), BytesToHex(image.data(), image.size()));
}

struct TUnplugCase {
    const char *Name;
    // EEPROM transfers the device still answers after start-up.
    uint32_t Transfers;
    const char *ModeLine;
    QStringList MemoTail;
    uint8_t ModeByte;
    bool BulkZeroed;
    // The addresses no transfer reached.
    std::size_t UntouchedFrom;
    std::size_t UntouchedTo;
};

void PrintTo(const TUnplugCase &testCase, std::ostream *out) { *out << testCase.Name; }

class TUnplugDuringEraseTest : public TWindowEndToEndTest, public ::testing::WithParamInterface<TUnplugCase> {};

TEST_P(TUnplugDuringEraseTest, EndsWithTheErrorLineAndTheWindowCarriesOn) {
    const TUnplugCase &testCase = GetParam();
    Device->UnplugAfterEepromTransfers(testCase.Transfers);

    Click("butErase");

    EXPECT_TRUE(Device->IsUnplugged());
    EXPECT_EQ(DeviceLines(), Memo(testCase.ModeLine, testCase.MemoTail));
    EXPECT_FALSE(DeviceLines().contains("Done."));
    const TImage image = Device->Eeprom();
    EXPECT_EQ(image[0], testCase.ModeByte);
    EXPECT_TRUE(Unchanged(image, Initial, 1, 8));
    if (testCase.BulkZeroed) {
        EXPECT_TRUE(Zeroed(image, 8, 7664));
    }
    EXPECT_TRUE(Unchanged(image, Initial, testCase.UntouchedFrom, testCase.UntouchedTo));

    // The window still takes commands; the dump reports the missing device.
    Click("butDump");
    EXPECT_TRUE(DebugPane()->isVisible());
    EXPECT_EQ(DebugPane()->toPlainText().split('\n').back().toStdString(),
              "error " + HexText(NotConnectedStatus, 2) + " during dump");
}

const std::string EraseError = "error " + HexText(NotConnectedStatus, 2) + " during erase";
const std::string VerifyError = "error " + HexText(NotConnectedStatus, 2) + " during verify";

// The bulk area takes two transfers for each pass and two for its check, the mode fix-up one
// write and one check; each user area pass is one transfer.
INSTANTIATE_TEST_SUITE_P(
    Moments, TUnplugDuringEraseTest,
    ::testing::Values(TUnplugCase{"InTheFirstBulkPass", 1, "EEPROM Mode: C2 (firmware)",
                                  Lines({"Erasing Firmware...", " ... pass 1 of 4 (random)", EraseError}), 0xC2, false,
                                  8 + 4096, 8192},
                      TUnplugCase{"InTheBulkCheck", 8, "EEPROM Mode: C2 (firmware)",
                                  ProgressLines("Erasing Firmware...") + Lines({VerifyError}), 0xC2, true, 7664, 8192},
                      TUnplugCase{"InTheSecondUserPass", 13, "EEPROM Mode: C0 (plain)",
                                  ProgressLines("Erasing Firmware...") +
                                      Lines({"Erasing User Area...", " ... pass 1 of 4 (random)",
                                             " ... pass 2 of 4 (zeros)", EraseError}),
                                  0xC0, true, 7664, 7680}),
    [](const ::testing::TestParamInfo<TUnplugCase> &testCase) { return std::string(testCase.param.Name); });

} // namespace
