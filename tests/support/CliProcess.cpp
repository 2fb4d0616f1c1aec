/*
 * Starts vorlix-cli through QProcess with the system environment plus the given variables, and
 * gathers what it prints. RunCli starts the program and finishes it in one step. TCliProcess lets
 * a test poll stdout for a text, then Interrupt or Terminate the program before calling Finish.
 * Stdout read while waiting builds up in out_, and Finish appends the rest, so earlier output is
 * kept.
 */
#include "tests/support/CliProcess.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <sstream>

namespace {

// The limit for the start, for each output wait and for each finish wait.
constexpr int WaitLimitMs = 60000;

void Prepare(QProcess &process, const std::vector<std::string> &arguments, const TEnvironment &environment) {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : environment)
        variables.insert(QString::fromStdString(name), QString::fromStdString(value));
    process.setProcessEnvironment(variables);
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    process.start(VORLIX_CLI, list);
    process.waitForStarted(WaitLimitMs);
}

} // namespace

std::vector<std::string> OutputLines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline drops each newline, so a trailing newline adds no empty line, while a last line
    // without one is still kept.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TCliResult RunCli(const std::vector<std::string> &arguments, const TEnvironment &environment) {
    TCliProcess process(arguments, environment);
    return process.Finish();
}

TCliProcess::TCliProcess(const std::vector<std::string> &arguments, const TEnvironment &environment) {
    Prepare(process_, arguments, environment);
}

bool TCliProcess::WaitForOutput(const std::string &text) {
    // Counts 10 per step, not real time: waitForReadyRead returns early when data arrives, so
    // steady output can use up the budget sooner than a minute.
    for (int waited = 0; waited < WaitLimitMs; waited += 10) {
        // Appending before the search finds a text split over two reads.
        out_ += process_.readAllStandardOutput().toStdString();
        if (out_.find(text) != std::string::npos)
            return true;
        // Tested after reading, so output printed just before exit is still searched.
        if (process_.state() == QProcess::NotRunning)
            return false;
        process_.waitForReadyRead(10);
    }
    return false;
}

// Sends SIGINT, as Ctrl+C would; QProcess itself offers only terminate and kill.
void TCliProcess::Interrupt() { ::kill(static_cast<pid_t>(process_.processId()), SIGINT); }

TCliResult TCliProcess::Finish() {
    if (!process_.waitForFinished(WaitLimitMs)) {
        process_.kill();
        process_.waitForFinished(WaitLimitMs);
    }
    TCliResult result;
    // A crash or a kill gives -1.
    result.ExitCode = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    result.Out = out_ + process_.readAllStandardOutput().toStdString();
    result.Err = process_.readAllStandardError().toStdString();
    return result;
}
