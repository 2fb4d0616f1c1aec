#include "app/SignalHandover.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace {

constexpr std::array<int, 3> HandedOver = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, HandedOver.size()> Previous{};
// The pipe end the handler writes to; -1 while no handover lives.
volatile sig_atomic_t WriteEnd = -1;

extern "C" void HandOver(int signalNumber) {
    // write() is async-signal-safe; the end is non-blocking, so a full pipe drops the byte
    // instead of blocking the handler (one byte waiting is enough to close).
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    const ssize_t written = write(WriteEnd, &number, 1);
    static_cast<void>(written);
    errno = savedErrno;
}

} // namespace

TSignalHandover::TSignalHandover(QObject *parent) : QObject(parent) {
    int ends[2];
    // Without the pipe the signals keep their default action.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    WriteEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSignalHandover::Drain);

    struct sigaction action {};
    action.sa_handler = HandOver;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume, so a device transfer under way completes.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < HandedOver.size(); ++i)
        sigaction(HandedOver[i], &action, &Previous[i]);
}

TSignalHandover::~TSignalHandover() {
    if (readEnd_ < 0)
        return;
    for (std::size_t i = 0; i < HandedOver.size(); ++i)
        sigaction(HandedOver[i], &Previous[i], nullptr);
    const int writeEnd = WriteEnd;
    WriteEnd = -1;
    delete notifier_;
    close(writeEnd);
    close(readEnd_);
}

void TSignalHandover::Drain() {
    unsigned char numbers[16];
    ssize_t got;
    while ((got = read(readEnd_, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            received_ = numbers[i];
            emit Signalled(received_);
        }
    }
}
