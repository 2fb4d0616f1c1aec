// The whole program in this process, from binding to unbinding, on the simulated device.

#include "AnsweredMessageBoxes.h"
#include "SimulatedDevice.h"
#include "VorlixMain.h"

#include <QApplication>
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

// Whether the debug pane is visible as the window first shows, for a command line.
std::optional<bool> DebugPaneVisibleAtStart(std::vector<std::string> args) {
    TSimulatedDevice sim;
    std::optional<bool> visible;
    // Should detection fail, Cancel ends the program at once and visible stays unset.
    SetMessageBoxHandler([](const std::string &, const std::string &, unsigned) { return IDCANCEL; });
    // Start-up processes pending events before the window shows: look again until it has.
    std::function<void()> inspect = [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *pane = widget->findChild<QPlainTextEdit *>("memoDebug");
            if (pane != nullptr && widget->isVisible()) {
                visible = pane->isVisible();
                widget->close();
                return;
            }
        }
        QTimer::singleShot(10, inspect);
    };
    OnEventLoopStart = inspect;
    const int status = RunProgram(std::move(args));
    OnEventLoopStart = nullptr;
    SetMessageBoxHandler({});
    EXPECT_EQ(status, 0);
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

} // namespace
