#pragma once

// A Windows program started by a test and driven from outside through its windows' messages,
// as a user's clicks and keys would reach it: find its windows, read their text, press buttons.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class TDrivenProgram {
public:
    // Starts program with arguments in workingFolder (empty: the test's own); searchPath, when
    // given, goes first on the program's PATH.
    TDrivenProgram(const std::string &program, const std::vector<std::string> &arguments = {},
                   const std::string &workingFolder = "", const std::string &searchPath = "");
    // Ends the program if it still runs.
    ~TDrivenProgram();
    TDrivenProgram(const TDrivenProgram &) = delete;
    TDrivenProgram &operator=(const TDrivenProgram &) = delete;

    bool Started() const { return process_.hProcess != nullptr; }
    // A top-level window of the program with this class and caption, once it is visible;
    // nullptr when none showed before the program ended or the wait ran out.
    HWND WaitForWindow(const std::string &windowClass, const std::string &caption) const;
    // The program's visible top-level windows of this class.
    std::vector<HWND> VisibleWindows(const std::string &windowClass) const;
    // The exit status once the program has ended; -1 when it did not end within the wait.
    int WaitForExit() const;

private:
    PROCESS_INFORMATION process_{};
};

// Polls condition until it holds or the wait (30 s, well past any normal step) runs out.
bool WaitUntil(const std::function<bool()> &condition);

// WM_GETTEXT, through the window's own procedure, in whichever program it lives.
std::string WindowText(HWND window);
// Presses a button as a click would; returns at once, while the program handles the click.
void Click(HWND button);
// A key press and release posted to window, as the keyboard would deliver them.
void PressKey(HWND window, WPARAM key);
// The window's place within parent's client area.
RECT PlaceIn(HWND parent, HWND window);
std::string ClassOf(HWND window);
// Splits text at "\r\n".
std::vector<std::string> Lines(const std::string &text);
