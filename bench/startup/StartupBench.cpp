// Time from starting a program to the first paint of its window, on a private Xvfb display:
// vorlix (build tree, simulated device) against a bare Qt program showing the same controls.
// Prints the medians and the median of the per-run ratios (goal: at most 1.2).
// Usage: bench_startup [runs]

#include "bench/support/Median.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <vector>

namespace {

constexpr double RatioGoal = 1.2;
constexpr int WarmUpRuns = 2;

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// An X server of this benchmark's own; it ends with the object.
class TXvfb {
public:
    bool Start() {
        server_.setProgram("Xvfb");
        server_.setArguments({"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start();
        if (!server_.waitForStarted(10000) || !server_.waitForReadyRead(10000))
            return false;
        display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
        return display_.size() > 1;
    }
    ~TXvfb() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    const QString &Display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// Milliseconds from starting `program` to its first painted window, or nothing on failure.
std::optional<double> TimeToFirstPaint(const QString &program, const QString &display, const QTemporaryDir &work) {
    const QString stampFile = work.filePath("first-paint");
    QFile::remove(stampFile);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &key : environment.keys()) {
        if (key.startsWith("VORLIX_SIM_"))
            environment.remove(key);
    }
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("LD_LIBRARY_PATH");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("DISPLAY", display);
    environment.insert("LD_PRELOAD", FIRST_PAINT_PROBE);
    environment.insert("VORLIX_FIRST_PAINT_FILE", stampFile);
    environment.insert("XDG_RUNTIME_DIR", work.path());

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work.path());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const long long started = MonotonicNs();
    process.start(program, {});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    std::ifstream stamp(stampFile.toStdString());
    long long painted = 0;
    if (!(stamp >> painted))
        return std::nullopt;
    return static_cast<double>(painted - started) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    TXvfb xvfb;
    if (!xvfb.Start()) {
        std::fprintf(stderr, "bench_startup: Xvfb could not be started\n");
        return 1;
    }
    QTemporaryDir work;
    std::vector<double> vorlixMs, bareMs, ratios;
    for (int run = 0; run < WarmUpRuns + runs; ++run) {
        // Alternating which goes first spreads any drift of the machine over both.
        const bool vorlixFirst = run % 2 == 0;
        std::optional<double> vorlix, bare;
        if (vorlixFirst)
            vorlix = TimeToFirstPaint(VORLIX_PROGRAM, xvfb.Display(), work);
        bare = TimeToFirstPaint(BARE_PROGRAM, xvfb.Display(), work);
        if (!vorlixFirst)
            vorlix = TimeToFirstPaint(VORLIX_PROGRAM, xvfb.Display(), work);
        if (!vorlix || !bare) {
            std::fprintf(stderr, "bench_startup: %s did not paint a window\n", !vorlix ? "vorlix" : "the bare program");
            return 1;
        }
        if (run < WarmUpRuns)
            continue;
        vorlixMs.push_back(*vorlix);
        bareMs.push_back(*bare);
        ratios.push_back(*vorlix / *bare);
    }

    const double ratio = Median(ratios);
    std::printf("Start to first paint, Xvfb, %d runs (after %d warm-up runs):\n", runs, WarmUpRuns);
    std::printf("  vorlix (simulated device)   median %7.1f ms\n", Median(vorlixMs));
    std::printf("  bare Qt, same controls      median %7.1f ms\n", Median(bareMs));
    std::printf("  median ratio vorlix / bare  %7.3f   (goal <= %.1f: %s)\n", ratio, RatioGoal,
                ratio <= RatioGoal ? "met" : "NOT met");
    return 0;
}
