#pragma once

#include <functional>

// The one command a window runs at a time. The commands process UI events between passes, so
// a click may arrive while one runs: it starts nothing. A close asked for meanwhile waits until
// the command has stopped at its next pass boundary.
class TCommandGate {
public:
    // Runs command unless one is running or a close is waiting. True when a close was asked
    // for while it ran: the window closes now.
    bool Run(const std::function<void()> &command) {
        if (busy_ || stopRequested_)
            return false;
        busy_ = true;
        command();
        busy_ = false;
        return stopRequested_;
    }

    // True when the window may close at once; otherwise the running command is told to stop
    // and the close waits for it.
    bool RequestClose() {
        if (!busy_)
            return true;
        stopRequested_ = true;
        return false;
    }

    bool StopRequested() const { return stopRequested_; }
    bool Busy() const { return busy_; }

private:
    bool busy_ = false;
    bool stopRequested_ = false;
};
