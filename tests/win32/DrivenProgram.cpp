#include "tests/win32/DrivenProgram.h"

#include <cstddef>
#include <cstdlib>

namespace {

// Long enough for any step of the program under Wine, also on an emulated x86 machine, where a
// start takes half a minute or more; only reached when something hangs.
constexpr DWORD WaitLimitMs = 180000;
constexpr DWORD PollMs = 20;
constexpr UINT MessageTimeoutMs = 10000;
// Room for a few dump lines of the debug pane; a longer text is asked for again.
constexpr std::size_t InitialTextBuffer = 64 * 1024;

std::string Quoted(const std::string &argument) { return "\"" + argument + "\""; }

struct TWindowSearch {
    DWORD ProcessId;
    std::string WindowClass;
    std::vector<HWND> Found;
};

BOOL CALLBACK NoteWindow(HWND window, LPARAM search) {
    auto &wanted = *reinterpret_cast<TWindowSearch *>(search);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == wanted.ProcessId && IsWindowVisible(window) && ClassOf(window) == wanted.WindowClass)
        wanted.Found.push_back(window);
    return TRUE;
}

} // namespace

TDrivenProgram::TDrivenProgram(const std::string &program, const std::vector<std::string> &arguments,
                               const std::string &workingFolder, const std::string &searchPath) {
    std::string commandLine = Quoted(program);
    for (const std::string &argument : arguments)
        commandLine += " " + Quoted(argument);
    std::string previousPath;
    if (!searchPath.empty()) {
        if (const char *path = std::getenv("PATH"))
            previousPath = path;
        SetEnvironmentVariableA("PATH", (searchPath + ";" + previousPath).c_str());
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process_))
        process_ = PROCESS_INFORMATION{};
    if (!searchPath.empty())
        SetEnvironmentVariableA("PATH", previousPath.c_str());
}

TDrivenProgram::~TDrivenProgram() {
    if (!Started())
        return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, WaitLimitMs);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

std::vector<HWND> TDrivenProgram::VisibleWindows(const std::string &windowClass) const {
    TWindowSearch search{process_.dwProcessId, windowClass, {}};
    EnumWindows(NoteWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND TDrivenProgram::WaitForWindow(const std::string &windowClass, const std::string &caption) const {
    HWND found = nullptr;
    WaitUntil([&] {
        for (HWND window : VisibleWindows(windowClass)) {
            if (WindowText(window) == caption) {
                found = window;
                return true;
            }
        }
        // No point waiting for a program that has ended.
        return !Started() || WaitForSingleObject(process_.hProcess, 0) != WAIT_TIMEOUT;
    });
    return found;
}

int TDrivenProgram::WaitForExit() const {
    if (!Started() || WaitForSingleObject(process_.hProcess, WaitLimitMs) != WAIT_OBJECT_0)
        return -1;
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    return static_cast<int>(status);
}

bool WaitUntil(const std::function<bool()> &condition) {
    const ULONGLONG end = GetTickCount64() + WaitLimitMs;
    while (!condition()) {
        if (GetTickCount64() > end)
            return false;
        Sleep(PollMs);
    }
    return true;
}

std::string WindowText(HWND window) {
    // One WM_GETTEXT per try, so that the text is what the window held at one moment. A program
    // that handles messages only between the passes of an erase answers each message at a later
    // pass boundary: a length asked for first would belong to an earlier boundary than the text,
    // and cut the text back to what it was then.
    std::string text(InitialTextBuffer, '\0');
    for (;;) {
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                                 SMTO_ABORTIFHUNG, MessageTimeoutMs, &copied))
            return "";
        // A full buffer may have cut the text: ask again with room to spare.
        if (copied + 1 < text.size()) {
            text.resize(copied);
            return text;
        }
        text.assign(text.size() * 2, '\0');
    }
}

void Click(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

void PressKey(HWND window, WPARAM key) {
    const UINT scanCode = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    PostMessageA(window, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scanCode << 16)));
    PostMessageA(window, WM_KEYUP, key, static_cast<LPARAM>(1 | (scanCode << 16) | (3u << 30)));
}

RECT PlaceIn(HWND parent, HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT *>(&place), 2);
    return place;
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}
