/*
 * Hands an address to xdg-open through a short-lived shell and learns the result over a pipe.
 * open() runs the launcher as a background job, and a shared flag carries its verdict to the
 * completion callback, which calls onFailure if needed. The launcher polls in short slices, so a
 * stop request or the time limit ends the wait soon.
 */
#include "HV_Shared_Lib/platform/LinkOpener.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

extern char** environ;

namespace halvane
{
bool LinkOpener::open (const juce::String& address, std::function<void()> onFailure)
{
    // Both callbacks share this flag, which must outlive the return of open().
    auto opened = std::make_shared<bool> (true);
    // A copy, so the job does not read the public member while another thread may replace it.
    auto launch = launcher;

    return job.start ([launch, address, opened] (BackgroundJob& self)
                      { *opened = launch (address, [&self] { return self.threadShouldExit(); }); },
                      [opened, onFailure = std::move (onFailure)]
                      {
                          if (!*opened && onFailure != nullptr)
                              onFailure();
                      });
}

bool LinkOpener::launchWithXdgOpen (const juce::String& address, const std::function<bool()>& shouldStop)
{
    int channel[2];
    if (pipe2 (channel, O_CLOEXEC) != 0)
        return false;

    // The shell puts the opener in a subshell of its own and ends at once: the subshell is then
    // nobody's child here, and writes the opener's exit status into the pipe when it is done.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The duplicate on standard output does not inherit close-on-exec, so it alone carries the
    // pipe into the shell.
    posix_spawn_file_actions_adddup2 (&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Keeps the opener, and a browser it starts, from inheriting other descriptors of this
    // process.
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);

    // The address arrives as "$1", so the shell never parses it as script text. The opener's own
    // output is discarded, leaving only the status number in the pipe.
    std::string script = "( xdg-open \"$1\" </dev/null >/dev/null 2>&1; echo \"$?\" ) &";
    std::string shell = "/bin/sh", option = "-c", name = "sh", argument = address.toStdString();
    char* arguments[] = { shell.data(), option.data(), script.data(), name.data(), argument.data(), nullptr };

    pid_t pid = 0;
    const auto spawned = posix_spawn (&pid, shell.c_str(), &actions, nullptr, arguments, environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    // With this write end still open, read would never report the end of the pipe.
    close (channel[1]);

    if (!spawned)
    {
        close (channel[0]);
        return false;
    }

    int status = 0;
    // Reaps the shell, which exits at once; a signal only restarts the wait.
    while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }

    std::string answer;
    auto ended = false;
    // Unsigned subtraction keeps the elapsed time right when the counter wraps.
    const auto start = juce::Time::getMillisecondCounter();

    while (!ended && juce::Time::getMillisecondCounter() - start < (juce::uint32) answerTimeoutMs
           && (shouldStop == nullptr || !shouldStop()))
    {
        pollfd ready { channel[0], POLLIN, 0 };
        const auto result = poll (&ready, 1, 100);
        if (result < 0 && errno != EINTR)
            break;
        if (result <= 0)
            continue;

        char buffer[32];
        const auto count = read (channel[0], buffer, sizeof (buffer));
        if (count > 0)
            answer.append (buffer, (size_t) count);
        else if (count == 0 || errno != EINTR)
            ended = true;
    }
    close (channel[0]);

    // Still at work when the wait ends: the opener started a browser and waits for it.
    if (!ended)
        return true;
    // A missing xdg-open makes the shell report 127, which counts as failure, as does an empty
    // answer.
    return juce::String (answer).trim() == "0";
}
} // namespace halvane
