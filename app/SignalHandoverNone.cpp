#include "SignalHandover.h"

// Where there are no POSIX signals (Windows), a window program is asked to close by window
// messages, which reach it as Close already; nothing is handed over.
TSignalHandover::TSignalHandover(QObject *parent) : QObject(parent) {}

TSignalHandover::~TSignalHandover() = default;

void TSignalHandover::Drain() {}
