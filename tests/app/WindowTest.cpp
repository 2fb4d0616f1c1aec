// The main window as a user meets it: its controls, keyboard use and resizing.

#include "app/MainUnit.h"
#include "device/VendorLibrary.h"
#include "session/DeviceData.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The form is declared after the library and device it is built from, so both exist when it is
// constructed and are destroyed only after it.
class Window : public testing::Test {
protected:
    // The window is made active before any keys are sent, so that Tab, Esc and Alt mnemonics reach
    // its focused control.
    void ShowAndActivate() {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Finds a child by object name, records a non-fatal failure naming it when absent, and returns
    // null then; the default type QWidget is enough for geometry and visibility checks.
    template <typename T = QWidget> T *Control(const char *name) {
        T *control = form.findChild<T *>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // Focuses the first control, then presses Tab 12 times, recording the focused name before each
    // press, or an empty string when nothing has focus; 12 stops exceed the nine controls of the
    // longest cycle, so the wrap back to the start shows.
    std::vector<std::string> TabCycleFrom(const char *first) {
        Control(first)->setFocus(Qt::OtherFocusReason);
        std::vector<std::string> visited;
        for (int i = 0; i < 12; ++i) {
            QWidget *focused = QApplication::focusWidget();
            visited.push_back(focused != nullptr ? focused->objectName().toStdString() : "");
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        return visited;
    }

    TVendorLibrary library;
    TDeviceData device;
    TForm1 form{library, device, false};
};

TEST_F(Window, HasEveryControlInItsPlaceWithItsCaption) {
    struct Expected {
        const char *name;
        const char *caption;
        QRect place;
    };
    // Rectangles are x, y, width, height; "&&" is a literal ampersand and a single "&" marks the
    // mnemonic letter.
    const std::vector<Expected> controls = {
        {"PNPCheck", "&Plug && Play (CAUTION)", {192, 8, 185, 17}},
        {"FirmCheck", "&Bulk Area (Recommended)", {192, 32, 185, 17}},
        {"SNCheck", "&Serial Number (Not Recommended)", {192, 56, 185, 17}},
        {"UserCheck", "&User Area (Recommended)", {192, 80, 185, 17}},
        {"butErase", "Erase Checked Regions", {192, 104, 137, 25}},
        {"butClose", "Close", {192, 272, 73, 25}},
        {"butDump", "Display contents of EEPROM", {272, 272, 153, 25}},
    };
    ShowAndActivate();
    EXPECT_EQ(form.windowTitle(), "Vorlix");
    EXPECT_EQ(form.size(), QSize(427, 315));
    for (const Expected &c : controls) {
        auto *button = Control<QAbstractButton>(c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), c.caption) << c.name;
        EXPECT_EQ(button->geometry(), c.place) << c.name;
    }
    EXPECT_FALSE(Control<QCheckBox>("PNPCheck")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>("FirmCheck")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("SNCheck")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>("UserCheck")->isChecked());

    // The device memo fills the left column down to the status bar: 296 + 19 = 315, the window's
    // height.
    EXPECT_EQ(Control("DeviceMemo")->geometry(), QRect(0, 0, 185, 296));
    EXPECT_EQ(Control("memoDebug")->geometry(), QRect(192, 136, 226, 131));
    EXPECT_FALSE(Control("memoDebug")->isVisible());
    EXPECT_EQ(Control<QStatusBar>("StatusBar1")->geometry(), QRect(0, 296, 427, 19));
    EXPECT_EQ(Control<QStatusBar>("StatusBar1")->currentMessage(), "");
}

// Each of the seven paragraphs must lay out as at most one line, so none wraps at the memo's
// 185-pixel width.
TEST_F(Window, CautionTextShowsEachLineUnwrapped) {
    ShowAndActivate();
    auto *memo = Control<QPlainTextEdit>("DeviceMemo");
    const QTextDocument *document = memo->document();
    ASSERT_EQ(document->blockCount(), 7);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        ASSERT_NE(block.layout(), nullptr);
        EXPECT_LE(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
}

TEST_F(Window, TabVisitsTheControlsInOrderAndTheDebugPaneOnlyWhenShown) {
    ShowAndActivate();
    const std::vector<std::string> hidden = {"DeviceMemo", "PNPCheck", "FirmCheck", "SNCheck",
                                             "UserCheck",  "butErase", "butClose",  "butDump"};
    std::vector<std::string> cycle = TabCycleFrom("DeviceMemo");
    EXPECT_EQ(std::vector<std::string>(cycle.begin(), cycle.begin() + 8), hidden);
    // After eight stops the focus wraps to DeviceMemo, so the hidden memoDebug is never visited.
    EXPECT_EQ(cycle[8], "DeviceMemo");

    form.ShowDebug();
    // Once shown, memoDebug sits between butClose and butDump in the order.
    const std::vector<std::string> shown = {"DeviceMemo", "PNPCheck", "FirmCheck", "SNCheck", "UserCheck",
                                            "butErase",   "butClose", "memoDebug", "butDump"};
    cycle = TabCycleFrom("DeviceMemo");
    EXPECT_EQ(std::vector<std::string>(cycle.begin(), cycle.begin() + 9), shown);
}

TEST_F(Window, EscPressesClose) {
    ShowAndActivate();
    // Esc goes to a checkbox, not to the Close button, so the window itself must handle it.
    QTest::keyClick(Control("SNCheck"), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Window, CloseButtonClosesTheWindow) {
    ShowAndActivate();
    QTest::mouseClick(Control("butClose"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Window, MnemonicTogglesItsBox) {
    ShowAndActivate();
    auto *box = Control<QCheckBox>("PNPCheck");
    // Alt+P is the mnemonic from "&Plug"; the toggle is polled up to 50 times at 20 ms, one second
    // in all, so queued events have time to be processed.
    QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
    for (int i = 0; i < 50 && !box->isChecked(); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(box->isChecked());
}

// At 600×480, memoDebug is 600-192-9 = 399 wide and 480-136-48 = 296 high, Close and Dump move to
// y 437 and the status bar to y 461 across 600, while Erase and the boxes keep their places.
TEST_F(Window, ResizingMovesTheAnchoredControls) {
    form.ShowDebug();
    ShowAndActivate();
    for (const QSize size : {QSize(600, 480), QSize(500, 330)}) {
        form.resize(size);
        const int w = size.width();
        const int h = size.height();
        EXPECT_EQ(Control("DeviceMemo")->geometry(), QRect(0, 0, 185, h - 19));
        EXPECT_EQ(Control("memoDebug")->geometry(), QRect(192, 136, w - 192 - 9, h - 136 - 48));
        EXPECT_EQ(Control("butClose")->geometry(), QRect(192, h - 43, 73, 25));
        EXPECT_EQ(Control("butDump")->geometry(), QRect(272, h - 43, 153, 25));
        EXPECT_EQ(Control("StatusBar1")->geometry(), QRect(0, h - 19, w, 19));
        EXPECT_EQ(Control("butErase")->geometry(), QRect(192, 104, 137, 25));
        EXPECT_EQ(Control("UserCheck")->geometry(), QRect(192, 80, 185, 17));
    }
}

TEST_F(Window, AssistiveTechnologyFindsControlsByTheirNames) {
    ShowAndActivate();
    // Accessible names are the captions without mnemonic markers, "&&" collapsing to one "&".
    const std::vector<std::pair<const char *, const char *>> names = {
        {"DeviceMemo", "Device information"},           {"memoDebug", "Debug output"},
        {"PNPCheck", "Plug & Play (CAUTION)"},          {"FirmCheck", "Bulk Area (Recommended)"},
        {"SNCheck", "Serial Number (Not Recommended)"}, {"UserCheck", "User Area (Recommended)"},
        {"butErase", "Erase Checked Regions"},          {"butClose", "Close"},
        {"butDump", "Display contents of EEPROM"},
    };
    for (const auto &[object, accessible] : names) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(Control(object));
        ASSERT_NE(face, nullptr) << object;
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), accessible) << object;
    }
}

TEST_F(Window, IsAnnouncedAsAWindowNamedVorlix) {
    ShowAndActivate();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name).toStdString(), "Vorlix");
    // Its controls are still its children, and nothing else is announced as a window.
    QAccessibleInterface *pane = QAccessible::queryAccessibleInterface(Control("DeviceMemo"));
    ASSERT_NE(pane, nullptr);
    EXPECT_GE(face->indexOfChild(pane), 0);
    EXPECT_NE(pane->role(), QAccessible::Window);
    EXPECT_EQ(pane->parent(), face);
}

} // namespace
