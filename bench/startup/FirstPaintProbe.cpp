// Loaded into a Qt program with LD_PRELOAD: once the first paint of a top-level window has
// been flushed to the display, writes the monotonic clock in nanoseconds to the file named by
// VORLIX_FIRST_PAINT_FILE and ends the program at once.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void RecordAndExit() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char *path = std::getenv("VORLIX_FIRST_PAINT_FILE")) {
        if (std::FILE *file = std::fopen(path, "w")) {
            std::fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(file);
        }
    }
    std::_Exit(0);
}

class TFirstPaintFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            seen_ = true;
            // Runs after this round of painting, once the window's contents reach the display.
            QTimer::singleShot(0, RecordAndExit);
        }
        return false;
    }

private:
    bool seen_ = false;
};

void InstallFirstPaintFilter() { QCoreApplication::instance()->installEventFilter(new TFirstPaintFilter(qApp)); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintFilter)
