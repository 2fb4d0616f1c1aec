/*
 * Implements RunToExit and SetVariable with POSIX calls: posix_spawn starts the child with its
 * standard output and error sent to /dev/null and this process's environ, and waitpid blocks until
 * the child ends.
 */
#include "bench/cli/Spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char **environ;

int RunToExit(const std::string &program, const std::vector<std::string> &arguments) {
    // posix_spawn wants a writable char* array, but it does not change the strings, which live
    // until the call returns; the program itself goes first as argv[0].
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // The path is used as given, with no PATH search, and standard input stays shared with this
    // process.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit status, so that case also gives -1.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void SetVariable(const std::string &name, const std::string &value) { setenv(name.c_str(), value.c_str(), 1); }
