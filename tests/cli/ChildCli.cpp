/*
 * Starts vorlix-cli in a forked child whose stdout and stderr go to close-on-exec pipes, or stdout
 * to a named file, then applies the environment values and an optional pre-exec hook before exec.
 * RunCliChild drains both pipes with poll until both end or a minute passes, then reaps the child.
 * TChildCli keeps the pipes, so a test can wait for stdout text, close its reading end, signal the
 * child, and then call Finish to collect the rest and the exit code.
 */
#include "tests/cli/ChildCli.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int WaitLimitMs = 60000;

// -1 marks an end that is closed or not yet made.
struct TPipe {
    int Read = -1;
    int Write = -1;
};

// Close-on-exec keeps the parent's pipe ends out of the executed program; a read end held there
// would keep the pipe alive after CloseOutput. A failed pipe aborts the test run.
TPipe MakePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        std::abort();
    return {fds[0], fds[1]};
}

int Spawn(const std::vector<std::string> &arguments, const TEnvironment &environment, const TChildSetup &setup,
          TPipe out, TPipe err) {
    // The parent gets the pid back, or -1 when fork fails.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child: its own stdout and stderr, the settings, the setup, then the program.
    if (!setup.StdoutFile.empty()) {
        // Without O_CREAT the file must already exist; failing to open it exits with 127, as a
        // failed exec does.
        const int file = open(setup.StdoutFile.c_str(), O_WRONLY);
        if (file < 0)
            _exit(127);
        dup2(file, STDOUT_FILENO);
    } else {
        dup2(out.Write, STDOUT_FILENO);
    }
    dup2(err.Write, STDERR_FILENO);
    for (const auto &[name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    // The hook runs after redirection and the environment, so limits it sets apply to the executed
    // program.
    if (setup.BeforeExec)
        setup.BeforeExec();
    std::vector<char *> argv;
    std::string program = VORLIX_CLI;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string &argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(VORLIX_CLI, argv.data());
    // Reached only when execv fails; _exit skips the atexit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
}

// Reads whatever is there on the descriptors for up to timeoutMs; false once both ended.
bool Drain(int &out, std::string &outText, int &err, std::string &errText, int timeoutMs) {
    // poll ignores a negative descriptor, so one ended stream still lets the other be watched.
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    if (out < 0 && err < 0)
        return false;
    // A timeout or poll error returns true, so the caller keeps looping and checks its own clock.
    if (poll(fds, 2, timeoutMs) <= 0)
        return true;
    char buffer[65536];
    for (auto [fd, text] : {std::pair{&out, &outText}, std::pair{&err, &errText}}) {
        pollfd &entry = fd == &out ? fds[0] : fds[1];
        if (*fd < 0 || entry.revents == 0)
            continue;
        const ssize_t got = read(*fd, buffer, sizeof buffer);
        if (got > 0) {
            text->append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            close(*fd);
            *fd = -1;
        }
    }
    return true;
}

// Polls every 10 ms for up to a minute; death by signal and a timeout both give -1, so neither
// looks like an exit status.
int ExitCodeOf(int pid) {
    int status = 0;
    for (int waited = 0; waited < WaitLimitMs; waited += 10) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

} // namespace

TCliResult RunCliChild(const std::vector<std::string> &arguments, const TEnvironment &environment,
                       const TChildSetup &setup) {
    TPipe out = MakePipe();
    TPipe err = MakePipe();
    const int pid = Spawn(arguments, environment, setup, out, err);
    // The parent's write ends are closed, so reads see end of file once the child's copies go.
    close(out.Write);
    close(err.Write);
    TCliResult result;
    const auto start = std::chrono::steady_clock::now();
    while (Drain(out.Read, result.Out, err.Read, result.Err, 100)) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(WaitLimitMs))
            break;
    }
    if (out.Read >= 0)
        close(out.Read);
    if (err.Read >= 0)
        close(err.Read);
    result.ExitCode = ExitCodeOf(pid);
    return result;
}

TChildCli::TChildCli(const std::vector<std::string> &arguments, const TEnvironment &environment) {
    TPipe out = MakePipe();
    TPipe err = MakePipe();
    pid_ = Spawn(arguments, environment, {}, out, err);
    close(out.Write);
    close(err.Write);
    out_ = out.Read;
    err_ = err.Read;
}

TChildCli::~TChildCli() {
    // WNOHANG returns 0 only while the child runs; a child that has already exited is reaped here,
    // and one that is still running is killed and reaped.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {out_, err_}) {
        if (fd >= 0)
            close(fd);
    }
}

bool TChildCli::WaitForOutput(const std::string &text) {
    const auto start = std::chrono::steady_clock::now();
    // outText_ keeps everything read so far, so text that arrived earlier matches at once; only
    // stdout is read here.
    while (outText_.find(text) == std::string::npos) {
        if (out_ < 0 || std::chrono::steady_clock::now() - start > std::chrono::milliseconds(WaitLimitMs))
            return false;
        int none = -1;
        std::string ignored;
        Drain(out_, outText_, none, ignored, 10);
    }
    return true;
}

void TChildCli::CloseOutput() {
    if (out_ >= 0)
        close(out_);
    out_ = -1;
}

void TChildCli::Signal(int number) { kill(pid_, number); }

TCliResult TChildCli::Finish() {
    TCliResult result;
    const auto start = std::chrono::steady_clock::now();
    while (Drain(out_, outText_, err_, result.Err, 100)) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(WaitLimitMs))
            break;
    }
    result.Out = outText_;
    result.ExitCode = ExitCodeOf(pid_);
    // -1 keeps the destructor from waiting on or killing the reaped pid.
    pid_ = -1;
    return result;
}

bool NobodyIds(unsigned &uid, unsigned &gid) {
    const passwd *entry = getpwnam("nobody");
    if (entry == nullptr)
        return false;
    // getpwnam's entry is shared static storage, so its ids are copied out before returning.
    uid = entry->pw_uid;
    gid = entry->pw_gid;
    return true;
}
