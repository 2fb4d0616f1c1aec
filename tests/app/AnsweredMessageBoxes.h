/*
 * Test helper that installs a message box handler answering from a scripted queue and recording
 * each box shown; the destructor removes the handler.
 */
#pragma once

#include "app/MessageBox.h"

#include <deque>
#include <string>
#include <vector>

// Answers the program's message boxes from a script and records what they said.
class TAnsweredMessageBoxes {
public:
    struct Shown {
        std::string Text;
        std::string Caption;
        unsigned Buttons;
    };

    explicit TAnsweredMessageBoxes(std::deque<int> answers) : answers_(std::move(answers)) {
        // The handler captures this, so the object must outlive every box the program shows.
        SetMessageBoxHandler([this](const std::string &text, const std::string &caption, unsigned buttons) {
            shown_.push_back({text, caption, buttons});
            // Past the script, every box gets IDCANCEL.
            if (answers_.empty())
                return IDCANCEL;
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    ~TAnsweredMessageBoxes() { SetMessageBoxHandler({}); }

    const std::vector<Shown> &ShownBoxes() const { return shown_; }

private:
    std::deque<int> answers_;
    std::vector<Shown> shown_;
};
