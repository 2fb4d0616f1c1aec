// The commands driven through the real window: clicks while a command runs start nothing, and
// closing the window during an erase stops it at the next pass boundary.

#include "tests/eeprom/WindowFixture.h"

#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Both queued clicks fire at the erase's first event processing, where the busy window must ignore
// them; the erase still runs to the end with nine vendor writes.
TEST_F(TWindowTest, ClicksDuringAnEraseStartNoSecondCommand) {
    ClickWhileBusy(Button("butErase"));
    ClickWhileBusy(Button("butDump"));
    Button("butErase")->click();

    EXPECT_EQ(Sim->Writes().size(), 9u);
    // A read of all 8192 bytes would mean a dump ran during the erase.
    for (const std::string &call : Sim->CallLog())
        EXPECT_NE(call, "GenericVendorRead 0 162 0 0 8192");
    EXPECT_EQ(DeviceLines().count("Done."), 1);
    EXPECT_EQ(DeviceLines().count("Erasing Firmware..."), 1);
    EXPECT_EQ(DeviceLines().at(2), "EEPROM Mode: C0 (plain)");
    EXPECT_FALSE(DebugPane()->isVisible());

    TImage expected = Initial;
    // The erase zeroes 8..7663 and everything from 7680, keeps the serial bytes at 7664..7679, and
    // leaves mode C0 at address 0.
    std::fill(expected.begin() + 8, expected.begin() + 7664, uint8_t{0});
    std::fill(expected.begin() + 7680, expected.end(), uint8_t{0});
    expected[0] = 0xC0;
    EXPECT_EQ(FirstDifference(Sim->Image(), expected), -1);

    // Once the erase is over the window takes commands again.
    Button("butDump")->click();
    EXPECT_TRUE(DebugPane()->isVisible());
    // The dump is one line of 24576 characters: three ("XX ") for each of the 8192 bytes.
    ASSERT_EQ(DebugPane()->document()->blockCount(), 1);
    EXPECT_EQ(DebugPane()->toPlainText().size(), 24576);
}

struct TCloseCase {
    const char *Name;
    std::function<void(TForm1 &form, QPushButton *closeButton)> Close;
};

// Lets gtest show a case by its Name in failure output.
void PrintTo(const TCloseCase &testCase, std::ostream *out) { *out << testCase.Name; }

class TCloseDuringEraseTest : public TWindowTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(TCloseDuringEraseTest, StopsAtThePassBoundaryThenCloses) {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QPushButton *closeButton = Button("butClose");
    // Queued with zero delay, so the close runs inside the erase's first event processing, once
    // the first pass is under way.
    QTimer::singleShot(0, Form.get(), [this, closeButton] { GetParam().Close(*Form, closeButton); });
    Button("butErase")->click();

    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Sim->Writes().size(), 1u);
    EXPECT_EQ(DeviceLines().count("Done."), 0);
    // Only the first of four passes was written; the serial region is untouched and the mode byte
    // is still C2.
    EXPECT_EQ(DeviceLines().back(), " ... pass 1 of 4 (random)");
    const TImage image = Sim->Image();
    EXPECT_TRUE(std::equal(image.begin() + 7664, image.end(), Initial.begin() + 7664));
    EXPECT_EQ(image[0], 0xC2);

    // A click that reaches the closed window writes nothing.
    Button("butErase")->click();
    EXPECT_EQ(Sim->Writes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TCloseDuringEraseTest,
    ::testing::Values(TCloseCase{"CloseButton", [](TForm1 &, QPushButton *button) { button->click(); }},
                      TCloseCase{"Escape", [](TForm1 &form, QPushButton *) { QTest::keyClick(&form, Qt::Key_Escape); }},
                      TCloseCase{"WindowFrame", [](TForm1 &form, QPushButton *) { form.close(); }}),
    [](const ::testing::TestParamInfo<TCloseCase> &testCase) { return std::string(testCase.param.Name); });

} // namespace
