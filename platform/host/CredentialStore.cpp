#include "platform/host/CredentialStore.h"

#include "platform/Security.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace hub::platform::host
{
namespace
{
// The keyring is reached through its command-line client rather than its library: the
// library brings five more (and a D-Bus thread) into the process for the few moments the
// manager needs its one item, and keeps them for as long as it runs.
const char* const schemaName = "audio.vandrell.GenericPassword";

// By its full path, so a folder early on the search path cannot put another program between
// the manager and its session.
const char* const keyringTool = "/usr/bin/secret-tool";

struct Outcome
{
    int status = -1;
    std::string output;
};

void closeBoth (int fds[2])
{
    ::close (fds[0]);
    ::close (fds[1]);
}

/** Runs the keyring client with arguments and input on its standard input, returning its
    exit status and standard output (and its errors when errorsToOutput), or nothing when it
    cannot be started. The item's data travels through the pipes only, never on a command
    line another user could read. */
std::optional<Outcome> runKeyringTool (const std::vector<std::string>& arguments, const std::string& input,
                                       bool errorsToOutput = false)
{
    // The input is written before the client starts, into a pipe both of whose ends are
    // ours, so no write can meet a reader that has already gone.
    if (input.size() > 60000)
        return std::nullopt;

    int in[2], out[2];
    if (::pipe2 (in, O_CLOEXEC) != 0)
        return std::nullopt;
    if (::pipe2 (out, O_CLOEXEC) != 0)
    {
        closeBoth (in);
        return std::nullopt;
    }

    for (size_t written = 0; written < input.size();)
    {
        const auto n = ::write (in[1], input.data() + written, input.size() - written);
        if (n <= 0)
        {
            closeBoth (in);
            closeBoth (out);
            return std::nullopt;
        }
        written += (size_t) n;
    }
    ::close (in[1]);

    std::vector<char*> argv;
    argv.push_back (const_cast<char*> ("secret-tool"));
    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
    posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
    if (errorsToOutput)
        posix_spawn_file_actions_adddup2 (&actions, out[1], 2);
    else
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto spawned = ::posix_spawn (&pid, keyringTool, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (in[0]);
    ::close (out[1]);

    if (spawned != 0)
    {
        ::close (out[0]);
        return std::nullopt;
    }

    Outcome outcome;
    char buffer[4096];
    for (;;)
    {
        const auto n = ::read (out[0], buffer, sizeof (buffer));
        if (n > 0)
            outcome.output.append (buffer, (size_t) n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close (out[0]);

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0)
        if (errno != EINTR)
            return std::nullopt;

    outcome.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return outcome;
}

/** The attributes naming an item: the same an item stored through the library's schema has. */
std::vector<std::string> itemAttributes (const juce::String& service, const juce::String& account)
{
    return { "xdg:schema", schemaName, "service", service.toStdString(), "account", account.toStdString() };
}

std::vector<std::string> command (std::vector<std::string> head, const juce::String& service, const juce::String& account)
{
    for (auto& a : itemAttributes (service, account))
        head.push_back (std::move (a));
    return head;
}
} // namespace

// Nothing of the item's data may reach the log, so failures are only reported as such.
bool addGenericPassword (const juce::String& service, const juce::String& account, const juce::String& data)
{
    const auto label = "--label=" + (service + " " + account).toStdString();
    const auto outcome = runKeyringTool (command ({ "store", label }, service, account), data.toStdString());
    return outcome.has_value() && outcome->status == 0;
}

std::optional<juce::String> findGenericPassword (const juce::String& service, const juce::String& account)
{
    const auto outcome = runKeyringTool (command ({ "lookup" }, service, account), {});
    if (! outcome.has_value() || outcome->status != 0)
        return std::nullopt;

    return security::textFromBytes (outcome->output.data(), outcome->output.size());
}

bool deleteGenericPassword (const juce::String& service, const juce::String& account)
{
    // Nothing to delete ends the client with 1 and no word; a store it cannot reach, with a
    // message.
    const auto outcome = runKeyringTool (command ({ "clear" }, service, account), {}, true);
    return outcome.has_value() && (outcome->status == 0 || (outcome->status == 1 && outcome->output.empty()));
}
} // namespace hub::platform::host
