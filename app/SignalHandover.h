#pragma once

#include <QObject>

class QSocketNotifier;

// Hands SIGINT, SIGTERM and SIGHUP over to the UI thread: the signal handler only writes the
// signal's number into a pipe, and a notifier on the pipe's other end emits Signalled from the
// event loop, where the window can close as Close does. Meant for one instance at a time; while
// it lives these signals no longer end the process outright, and it restores the handlers that
// were in place when it goes.
class TSignalHandover : public QObject {
    Q_OBJECT

public:
    explicit TSignalHandover(QObject *parent = nullptr);
    ~TSignalHandover() override;

    // The number of the last signal handed over, or 0.
    int Received() const { return received_; }

signals:
    void Signalled(int signalNumber);

private:
    void Drain();

    int readEnd_ = -1;
    int received_ = 0;
    QSocketNotifier *notifier_ = nullptr;
};
