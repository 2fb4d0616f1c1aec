// The whole program in this process, from binding to unbinding, on the simulated device.

#include "app/VorlixMain.h"
#include "tests/app/AnsweredMessageBoxes.h"
#include "tests/support/SimulatedDevice.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

bool AnyWindowVisible() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            return true;
    }
    return false;
}

// What to do once the program's event loop runs, with its window shown.
std::function<void()> OnEventLoopStart;

// Runs in the program's own QApplication constructor.
void ScheduleOnEventLoopStart() {
    if (OnEventLoopStart)
        QTimer::singleShot(0, OnEventLoopStart);
}
Q_COREAPP_STARTUP_FUNCTION(ScheduleOnEventLoopStart)

int RunProgram(std::vector<std::string> args) {
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return VorlixMain(static_cast<int>(args.size()), argv.data());
}

TEST(Program, TwoDevicesAndCancelEndsWithoutEverShowingTheWindow) {
    TSimulatedDevice sim;
    sim.Set("DEVICES", "2");
    bool windowShownDuringBox = true;
    SetMessageBoxHandler([&](const std::string &, const std::string &caption, unsigned) {
        EXPECT_EQ(caption, "Vorlix - Too Many Devices");
        windowShownDuringBox = AnyWindowVisible();
        return IDCANCEL;
    });
    // Were the window shown, the event loop would run and this call would not return.
    EXPECT_EQ(RunProgram({"vorlix"}), 0);
    SetMessageBoxHandler({});
    EXPECT_FALSE(windowShownDuringBox);
    EXPECT_EQ(sim.CallNames(), std::vector<std::string>{"ResolveDeviceIndex 4294967293"});
}

// Runs the program on the simulated device and calls `inspect` with its main window once it
// shows, then closes it.
void InspectShownWindow(std::vector<std::string> args, const std::function<void(QWidget &)> &inspect) {
    TSimulatedDevice sim;
    // Should detection fail, Cancel ends the program at once and nothing is inspected.
    SetMessageBoxHandler([](const std::string &, const std::string &, unsigned) { return IDCANCEL; });
    // Start-up processes pending events before the window shows: look again until it has.
    std::function<void()> lookForWindow = [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->findChild<QPlainTextEdit *>("memoDebug") != nullptr && widget->isVisible()) {
                inspect(*widget);
                widget->close();
                return;
            }
        }
        QTimer::singleShot(10, lookForWindow);
    };
    OnEventLoopStart = lookForWindow;
    const int status = RunProgram(std::move(args));
    OnEventLoopStart = nullptr;
    SetMessageBoxHandler({});
    EXPECT_EQ(status, 0);
}

// Whether the debug pane is visible as the window first shows, for a command line.
std::optional<bool> DebugPaneVisibleAtStart(std::vector<std::string> args) {
    std::optional<bool> visible;
    InspectShownWindow(std::move(args), [&](QWidget &window) {
        visible = window.findChild<QPlainTextEdit *>("memoDebug")->isVisible();
    });
    return visible;
}

TEST(Program, AnyArgumentShowsTheDebugPane) {
    struct Case {
        std::vector<std::string> args;
        bool visible;
    };
    const std::vector<Case> cases = {
        {{"vorlix"}, false},
        {{"vorlix", "debug"}, true},
        {{"vorlix", ""}, true},
        {{"vorlix", "-x", "y"}, true},
        // Qt takes its own options; they are not the program's arguments.
        {{"vorlix", "-platform", "offscreen"}, false},
    };
    for (const Case &c : cases) {
        const std::optional<bool> visible = DebugPaneVisibleAtStart(c.args);
        ASSERT_TRUE(visible.has_value()) << c.args.size();
        EXPECT_EQ(*visible, c.visible) << c.args.back();
    }
}

// The window shows the project's icon, in each size of the hicolor theme up to 128 pixels as
// drawn for it, and names the menu entry it belongs to.
TEST(Program, WindowCarriesTheProgramsIcon) {
    constexpr int LargestWindowIcon = 128;
    QStringList sizes;
    for (const QString &size : QDir(VORLIX_ICON_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (size.section('x', 0, 0).toInt() <= LargestWindowIcon)
            sizes.append(size);
    }
    ASSERT_GE(sizes.size(), 5);
    bool inspected = false;
    InspectShownWindow({"vorlix"}, [&](QWidget &window) {
        inspected = true;
        EXPECT_EQ(QGuiApplication::desktopFileName(), "vorlix");
        const QIcon icon = window.windowIcon();
        EXPECT_EQ(icon.availableSizes().size(), sizes.size());
        for (const QString &size : sizes) {
            // Premultiplied, so that fully transparent pixels compare equal whatever their colour.
            const QImage drawn = QImage(QString(VORLIX_ICON_FOLDER) + "/" + size + "/vorlix.png")
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_FALSE(drawn.isNull()) << size.toStdString();
            EXPECT_TRUE(icon.availableSizes().contains(drawn.size())) << size.toStdString();
            const QImage shown = icon.pixmap(drawn.size()).toImage().convertToFormat(drawn.format());
            EXPECT_TRUE(shown == drawn) << size.toStdString();
        }
    });
    EXPECT_TRUE(inspected);
}

} // namespace
