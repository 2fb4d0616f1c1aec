#pragma once

#include <string>

// Appends one line per entry call to a file. Each line goes out in a single write() on an
// O_APPEND descriptor, so lines from concurrent callers never interleave.
class TCallLog {
public:
    TCallLog() = default;
    ~TCallLog();
    TCallLog(const TCallLog &) = delete;
    TCallLog &operator=(const TCallLog &) = delete;

    // An empty path turns the log off.
    void Open(const std::string &path);
    bool IsOpen() const { return FileDescriptor >= 0; }
    void Append(const std::string &line) const;

private:
    void Close();

    int FileDescriptor = -1;
};
