#pragma once

#include <functional>
#include <string>

// Button sets and answers of the modal message box (the values of the Windows API).
constexpr unsigned MB_RETRYCANCEL = 5;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;

// Shows a modal box with no owner window and no icon; returns the button pressed.
int ShowMessageBox(const std::string &text, const std::string &caption, unsigned buttons);

// Replaces the box, for tests that answer it; an empty handler restores the real box.
using TMessageBoxHandler = std::function<int(const std::string &text, const std::string &caption, unsigned buttons)>;
void SetMessageBoxHandler(TMessageBoxHandler handler);
