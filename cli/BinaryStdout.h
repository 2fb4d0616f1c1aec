#pragma once

// stdout is a text stream: on Windows the C runtime writes each LF there as CR LF, as the
// console and a redirected text file expect. While a TBinaryStdout lives it is a byte stream,
// so that raw bytes (a dump's image) go out as they are; it is a text stream again once the
// guard is gone. Nothing to switch on POSIX systems. BinaryStdoutPosix.cpp, BinaryStdoutWin32.cpp.
class TBinaryStdout {
public:
    TBinaryStdout();
    ~TBinaryStdout();
    TBinaryStdout(const TBinaryStdout &) = delete;
    TBinaryStdout &operator=(const TBinaryStdout &) = delete;

private:
    // The stream's mode before, to put back; POSIX has none to keep.
    [[maybe_unused]] int previous_ = -1;
};
