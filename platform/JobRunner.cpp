#include "platform/JobRunner.h"

#include "platform/Digest.h"
#include "platform/Platform.h"
#include "platform/ReleaseCheck.h"
#include "platform/Security.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hub::platform
{
namespace
{
// The system's AppleScript runner; it shows the administrator prompt and runs the script as root.
constexpr const char* osascriptPath = "/usr/bin/osascript";

// Root's shell starts again with nothing of the caller's environment: a variable the user's
// account set (PERL5OPT for the Perl digest tool, say) must not reach anything root runs.
constexpr const char* cleanStart = "exec /usr/bin/env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin /bin/sh -c ";

// The environment the AppleScript runner itself starts with: system folders only.
const char* const runnerEnvironment[] = { "PATH=/usr/bin:/bin:/usr/sbin:/sbin", nullptr };

// Everything the script creates is private to root.
//
// Root bounds itself: it ends its own work at the job's limit (a watchdog asks the script to
// stop, as the runner does), and on that request it stops what it runs and removes what it
// made. What it runs (the installer above all) is asked to end, killed if it has not after a
// short wait, and waited for before anything is removed or the lock is given up: an
// installer still running must neither lose its package nor meet the next job's. A second
// request to stop while the first is handled changes nothing; the wait goes on. On macOS a
// killed AppleScript runner need not end root's shell, so two scripts could otherwise
// overlap: a script first takes a lock in root's temporary folder (a folder made
// atomically, holding its process id and that process's start time) and waits while an
// earlier owner still runs; a lock whose owner has gone is taken over, and so is one older than
// the limit (its owner would have ended by then). The start time tells the owner from a later
// process given the same number: a script killed outright leaves its lock, and root's
// temporary folder outlives a restart. Only the lock's owner removes work folders that earlier
// runs left behind, and only folders whose name passes the work-folder rule.
//
// `inst` copies the package into root's private folder from a file it opened once, only if
// what it opened is a regular file of the signed size, and copies at most one byte more than
// that: a file that keeps growing gives a copy too long, refused at once. The open only reads,
// never follows a link and never waits: a link swapped in cannot make root create a file
// where it points, and a pipe swapped in never holds the open. It checks the copy alone, so a file
// swapped after any check is never run. Long steps run in the background and are waited for,
// so a request to stop is heard at once. `rmitem` refuses links and items root does not own;
// it changes into the item's folder first and checks that folder where it stands, so a parent
// swapped for a link afterwards cannot send the removal elsewhere. A failed removal marks its
// product, and `rmrec` then keeps the product's receipt: the files it names are still there.
constexpr const char* scriptPrefix =
    "l=$t/VandrellAudioManager.lock; d=; c=; g=; h=0; k=0; z=0; a=0; y=; "
    "halt() { "
    "[ -n \"$c\" ] || [ \"$a\" = 0 ] || [ \"$!\" = \"$y\" ] || c=$!; "
    "[ -n \"$c\" ] || return 0; "
    "kill -TERM \"$c\" 2> /dev/null; "
    "(/bin/sleep 2 & s=$!; trap 'kill \"$s\"; exit' TERM; wait \"$s\"; kill -KILL \"$c\") < /dev/null > /dev/null 2>&1 & x=$!; "
    "while wait \"$c\" 2> /dev/null; [ $? -gt 128 ] && kill -0 \"$c\" 2> /dev/null; do :; done; "
    "kill -TERM \"$x\" 2> /dev/null; wait \"$x\"; c=; a=0; "
    "}; "
    "quit() { "
    "halt; "
    "[ -z \"$d\" ] || /bin/rm -rf -- \"$d\"; "
    "[ \"$h\" = 0 ] || { /bin/rm -rf -- \"$l\"; h=0; }; "
    "[ -z \"$g\" ] || kill -TERM \"$g\" 2> /dev/null; "
    "d=; h=0; g=; "
    "}; "
    "stop() { [ \"$z\" = 0 ] || return 0; z=1; quit; exit 143; }; "
    "trap stop TERM INT HUP PIPE; "
    "bg() { y=$!; a=1; \"$@\" & c=$!; wait \"$c\"; r=$?; a=0; c=; return \"$r\"; }; "
    "lock() { "
    "e=0; f=0; "
    "while ! /bin/mkdir \"$l\" 2> /dev/null; do "
    "o=$(/bin/cat \"$l/pid\" 2> /dev/null); q=${o%% *}; "
    "if [ -L \"$l\" ] || [ ! -d \"$l\" ] || [ \"$(/usr/bin/stat -f%u \"$l\")\" != 0 ] "
    "|| { [ -n \"$o\" ] && { ! kill -0 \"$q\" 2> /dev/null || [ \"$(/bin/ps -o lstart= -p \"$q\" 2> /dev/null)\" != \"${o#\"$q\" }\" ]; }; } "
    "|| { [ -z \"$o\" ] && [ \"$e\" = 1 ]; } "
    "|| [ -n \"$(/usr/bin/find \"$l\" -prune -mmin +$((w / 60 + 1)) 2> /dev/null)\" ]; "
    "then /bin/rm -rf -- \"$l\"; e=0; [ \"$f\" = 0 ] || bg /bin/sleep 1; f=1; "
    "else [ -n \"$o\" ] || e=1; f=0; bg /bin/sleep 1; fi; "
    "done; "
    "h=1; echo \"$$ $(/bin/ps -o lstart= -p $$ 2> /dev/null)\" > \"$l/pid\"; "
    "}; "
    "work() { "
    "for o in \"$t\"/VandrellAudioManager-*; do "
    "n=${o#\"$t\"/VandrellAudioManager-}; "
    "case $n in *[!0-9a-f]*) continue ;; esac; "
    "[ ${#n} = 32 ] && [ ! -L \"$o\" ] && [ -d \"$o\" ] && [ \"$(/usr/bin/stat -f%u \"$o\")\" = 0 ] && /bin/rm -rf -- \"$o\"; "
    "done; "
    "n=$(/usr/bin/od -An -N16 -tx1 /dev/urandom | /usr/bin/tr -d ' \\n'); "
    "case $n in *[!0-9a-f]*) return ;; esac; "
    "[ ${#n} = 32 ] && /bin/mkdir \"$t/VandrellAudioManager-$n\" && d=$t/VandrellAudioManager-$n; "
    "}; "
    "cpk() { "
    "bg /usr/bin/perl -e 'use Fcntl; my ($p, $n, $o) = @ARGV; my ($f, $w); "
    "sysopen ($f, $p, O_RDONLY | O_NONBLOCK | O_NOFOLLOW) && -f $f && (-s _) == $n && fcntl ($f, F_SETFL, 0) "
    "&& sysopen ($w, $o, O_WRONLY | O_CREAT | O_EXCL, 0600) or exit 1; $n++; "
    "while ($n > 0) { my $r = sysread ($f, my $b, $n < 1048576 ? $n : 1048576); defined $r or exit 1; $r or last; "
    "(syswrite ($w, $b) // -1) == $r or exit 1; $n -= $r; } close ($w) or exit 1' \"$1\" \"$2\" \"$d/p.pkg\" 2> /dev/null; "
    "}; "
    "inst() { "
    "rc=-1; "
    "if [ -n \"$d\" ] && [ -f \"$2\" ] && [ ! -L \"$2\" ] "
    "&& [ \"$(/usr/bin/stat -f%z \"$2\")\" = \"$4\" ] "
    "&& cpk \"$2\" \"$4\" "
    "&& [ -f \"$d/p.pkg\" ] && [ ! -L \"$d/p.pkg\" ] "
    "&& [ \"$(/usr/bin/stat -f%z \"$d/p.pkg\")\" = \"$4\" ] "
    "&& [ \"$(/usr/bin/shasum -a 256 \"$d/p.pkg\" | /usr/bin/cut -d' ' -f1)\" = \"$3\" ]; "
    "then bg /usr/sbin/installer -pkg \"$d/p.pkg\" -target / > /dev/null 2>&1; rc=$?; fi; "
    "[ -z \"$d\" ] || /bin/rm -f -- \"$d/p.pkg\"; "
    "echo \"ITEM $1 $rc\"; "
    "}; "
    "rmitem() { "
    "rc=0; "
    "if [ -L \"$2\" ]; then rc=-1; "
    "elif [ -e \"$2\" ]; then "
    "rc=-1; p=$(/usr/bin/dirname \"$2\"); n=$(/usr/bin/basename \"$2\"); "
    "if cd -P \"$p\" 2> /dev/null && [ \"$(/bin/pwd -P)\" = \"$p\" ] "
    "&& [ ! -L \"$n\" ] && [ \"$(/usr/bin/stat -f%u \"$n\")\" = 0 ]; "
    "then /bin/rm -rf -- \"$n\"; rc=$?; fi; "
    "cd /; "
    "fi; "
    "[ \"$rc\" = 0 ] || k=1; "
    "echo \"ITEM $1 $rc\"; "
    "}; "
    "rmrec() { "
    "if [ \"$k\" = 0 ]; then rmitem \"$1\" \"$2\"; else echo \"ITEM $1 -1\"; fi; "
    "}; ";

bool holdsLineBreak (const juce::String& text)
{
    return text.containsChar ('\n') || text.containsChar ('\r');
}

/** How the runner ended: its output (standard output and error together), whether it
    exited with status 0, and whether it was stopped at the time limit. */
struct RunnerEnd
{
    juce::String output;
    bool exitedCleanly = false;
    bool timedOut = false;
};

/** Reads what is there without waiting; false once the writing ends are all closed. */
bool readAvailable (int fd, juce::MemoryOutputStream& output)
{
    char buffer[4096];

    for (;;)
    {
        const auto got = ::read (fd, buffer, sizeof (buffer));

        if (got > 0)
            output.write (buffer, (size_t) got);
        else if (got < 0 && errno == EINTR)
            continue;
        else
            return got < 0 && errno == EAGAIN;
    }
}

// How long a runner asked to stop may take to clean up before it is killed: longer than
// root's own wait for its installer to end.
constexpr double stopGraceMs = 5000.0;

/** Asks the runner and what it started (its process group) to end, so root's script can
    remove what it made, and kills whatever is left after a few seconds; reaps the runner. */
void stopGroup (pid_t pid)
{
    ::kill (-pid, SIGTERM);
    ::kill (pid, SIGTERM);
    const auto killAt = juce::Time::getMillisecondCounterHiRes() + stopGraceMs;
    bool reaped = false;
    int status = 0;

    while (juce::Time::getMillisecondCounterHiRes() < killAt)
    {
        reaped = reaped || ::waitpid (pid, &status, WNOHANG) == pid;

        // The group is gone once the runner is reaped and nothing else is left in it.
        if (reaped && ::kill (-pid, 0) != 0)
            return;

        ::usleep (20000);
    }

    ::kill (-pid, SIGKILL);

    if (! reaped)
        ::kill (pid, SIGKILL);

    while (! reaped && ::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

/** Runs the AppleScript runner with `command` and waits for it, at most `limitMs`. The
    framework's child process answers 0 for a runner killed by a signal, which would pass for
    a finished job, so the runner's end is read from the system directly. Its end counts,
    not the end of its output: a program it left behind may hold the output open. False when
    it could not be started. */
bool runRunner (const juce::String& command, int64_t limitMs, RunnerEnd& end)
{
    int fds[2];

    if (::pipe (fds) != 0)
        return false;

    // Only the runner may hold the writing end, or the read below would never see the end.
    ::fcntl (fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl (fds[1], F_SETFD, FD_CLOEXEC);
    ::fcntl (fds[0], F_SETFL, ::fcntl (fds[0], F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDERR_FILENO);

    // A group of its own, so a runner stopped at the time limit takes what it started along.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);

    const std::string commandText (command.toRawUTF8());
    char* argv[] = { const_cast<char*> (osascriptPath), const_cast<char*> ("-e"), const_cast<char*> (commandText.c_str()), nullptr };
    pid_t pid = 0;
    const auto spawned = posix_spawn (&pid, osascriptPath, &actions, &attributes, argv, const_cast<char* const*> (runnerEnvironment));
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    ::close (fds[1]);

    if (spawned != 0)
    {
        ::close (fds[0]);
        return false;
    }

    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + (double) limitMs;
    bool outputOpen = true;
    int status = 0;
    bool ended = false;
    bool statusKnown = false;

    while (! ended)
    {
        if (outputOpen)
        {
            pollfd watched { fds[0], POLLIN, 0 };
            ::poll (&watched, 1, 100);
            outputOpen = readAvailable (fds[0], output);
        }
        else
        {
            ::usleep (20000);
        }

        const auto waited = ::waitpid (pid, &status, WNOHANG);
        ended = waited == pid || (waited < 0 && errno != EINTR);
        statusKnown = waited == pid;

        if (! ended && juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            stopGroup (pid);
            statusKnown = false;
            end.timedOut = true;
            ended = true;
        }
    }

    if (outputOpen)
        readAvailable (fds[0], output);

    ::close (fds[0]);
    // The output carries installer messages and file names from packages: outside bytes.
    end.output = security::textFromBytes (output.getData(), output.getDataSize());
    end.exitedCleanly = statusKnown && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    return true;
}
} // namespace

juce::String shellQuote (const juce::String& value)
{
    return "'" + value.replace ("'", "'\\''") + "'";
}

juce::String appleScriptCommand (const juce::String& script)
{
    const auto escaped = script.replace ("\\", "\\\\").replace ("\"", "\\\"");
    return "do shell script \"" + escaped + "\" with administrator privileges";
}

juce::String macRootScriptBody (const juce::Array<JobItem>& items, const juce::Array<bool>& admitted, bool& anyAdded, int64_t limitSeconds)
{
    anyAdded = false;
    juce::String script ("umask 077; t=" + juce::String (rootTemporaryFolder) + "; " + scriptPrefix);

    // The watchdog asks the script to stop at the limit and itself ends with the script; it
    // holds none of the script's output open, or the runner would wait for it.
    script << "w=" << juce::String (juce::jmax ((int64_t) 1, limitSeconds)) << "; "
           << "(/bin/sleep \"$w\" & s=$!; trap 'kill \"$s\"; exit' TERM; wait \"$s\"; kill -TERM $$) < /dev/null > /dev/null 2>&1 & g=$!; "
           << "lock; work; ";
    juce::String group; // the product whose removals the script is writing, if any

    const auto passable = [&items] (int i)
    {
        const auto& item = items.getReference (i);
        const auto path = item.file.getFullPathName();

        // A line break would end the command early and start another one as root.
        if (holdsLineBreak (path))
            return false;

        // A receipt is removed only from the machine's receipt folder.
        if (item.uninstall && item.receipt)
            return security::isAllowedMacUninstallPath (path) && path.endsWith (".json")
                   && item.file.getParentDirectory() == receiptFolders()[0];

        if (item.uninstall)
            return security::isAllowedMacUninstallPath (path, item.product, item.productName);

        return security::isHex64 (item.sha256) && item.size > 0 && item.file.hasFileExtension ("pkg");
    };

    for (int i = 0; i < items.size(); ++i)
    {
        const auto& item = items.getReference (i);

        if (! admitted[i] || ! passable (i))
            continue;

        const auto path = shellQuote (item.file.getFullPathName());

        if (! item.uninstall)
        {
            group.clear();
            script << "inst " << i << " " << path << " " << shellQuote (item.sha256)
                   << " " << shellQuote (juce::String (item.size)) << "; ";
            anyAdded = true;
            continue;
        }

        if (item.product != group)
        {
            group = item.product;
            script << "k=0; ";
        }

        if (! item.receipt)
        {
            script << "rmitem " << i << " " << path << "; ";
            anyAdded = true;
            continue;
        }

        // The receipt goes only with every file it names: each removal of its product must
        // be in the script, in the run of removals just before it, whose failures `rmrec`
        // sees.
        const auto sameRemoval = [&items, &item] (int j)
        {
            const auto& other = items.getReference (j);
            return other.uninstall && other.product == item.product;
        };

        bool complete = true;
        bool inRun = true;

        for (int j = i - 1; j >= 0; --j)
        {
            inRun = inRun && sameRemoval (j);
            const auto& other = items.getReference (j);

            if (sameRemoval (j) && ! other.receipt)
                complete = complete && inRun && admitted[j] && passable (j);
        }

        for (int j = i + 1; j < items.size(); ++j)
            complete = complete && ! (sameRemoval (j) && ! items.getReference (j).receipt);

        if (complete)
        {
            script << "rmrec " << i << " " << path << "; ";
            anyAdded = true;
        }
    }

    return script + "z=1; quit; ";
}

juce::String macRootScript (const juce::Array<JobItem>& items, const juce::Array<bool>& admitted, bool& anyAdded, int64_t limitSeconds)
{
    return cleanStart + shellQuote (macRootScriptBody (items, admitted, anyAdded, limitSeconds));
}

void readJobReport (const juce::String& output, juce::Array<int32_t>& codes)
{
    const auto isNumber = [] (const juce::String& text, bool mayBeNegative)
    {
        const auto digits = mayBeNegative && text.startsWithChar ('-') ? text.substring (1) : text;
        return digits.isNotEmpty() && digits.length() <= 9 && digits.containsOnly ("0123456789");
    };

    for (const auto& line : juce::StringArray::fromLines (security::wellFormed (output)))
    {
        if (! line.startsWith ("ITEM "))
            continue;

        const auto fields = line.substring (5);

        // A line without a code after the index says nothing about the item.
        if (! fields.containsChar (' '))
            continue;

        const auto indexText = fields.upToFirstOccurrenceOf (" ", false, false);
        const auto codeText = fields.fromLastOccurrenceOf (" ", false, false);

        if (! isNumber (indexText, false) || ! isNumber (codeText, true))
            continue;

        const auto index = indexText.getIntValue();

        if (index < codes.size())
            codes.set (index, codeText.getIntValue());
    }
}

bool isInstallItemSound (const JobItem& item)
{
    if (! item.file.existsAsFile() || item.file.getSize() != item.size)
        return false;

    const auto digest = sha256OfFile (item.file);

    if (! digest.ok() || digest.sha256 != item.sha256.toLowerCase())
        return false;

    return security::releaseDecision ({ item.product, name(), item.version, item.sha256, item.size, item.signature, item.signatureKid })
           != security::ReleaseDecision::rejected;
}

JobResult runJob (const juce::Array<JobItem>& items, const JobProgress& progress)
{
    return runJobWithin (items, progress, jobTimeLimitMs);
}

JobResult runJobWithin (const juce::Array<JobItem>& items, const JobProgress& progress, int64_t limitMs)
{
    JobResult result;
    result.codes.insertMultiple (0, -1, items.size());

    if (items.isEmpty())
    {
        result.started = true;
        return result;
    }

    juce::Array<bool> admitted;

    for (const auto& item : items)
        admitted.add (item.uninstall || isInstallItemSound (item));

    bool anyAdded = false;
    const auto script = macRootScript (items, admitted, anyAdded, (limitMs + 999) / 1000);

    if (! anyAdded)
    {
        result.started = true;
        return result;
    }

    if (progress != nullptr)
        progress (0);

    // A missing runner would only show as a failed exec in the child, indistinguishable from
    // a refused prompt, so look for it first.
    RunnerEnd end;

    if (! juce::File (osascriptPath).existsAsFile() || ! runRunner (appleScriptCommand (script), limitMs, end))
    {
        result.error = "elevation_failed";
        return result;
    }

    // A job stopped at the time limit did run: what it reported stands, the rest failed.
    if (end.timedOut)
    {
        result.started = true;
        result.error = "timed_out";
        readJobReport (end.output, result.codes);
    }
    // A runner killed before the script reported anything did not run the job.
    else if (end.exitedCleanly || end.output.contains ("ITEM"))
    {
        result.started = true;
        readJobReport (end.output, result.codes);
    }
    else
    {
        result.error = "declined";
    }

    return result;
}
} // namespace hub::platform
