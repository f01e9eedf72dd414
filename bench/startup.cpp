// Exec to the first painted window: the manager's library page from its cached library
// against the bare window's empty content, started in turn by this launcher in one run.
//
//   bench_startup MANAGER MANAGER_LOG BARE [ROUNDS]      (bench/startup.sh prepares the home)
//
// Both programs print the monotonic clock at their first paint (the manager into its log,
// the bare window on its output); the launcher reads the same clock just before the exec.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
double now()
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string fileText (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** The monotonic time after the marker in the text, once the line is complete. */
std::optional<double> stampIn (const std::string& text)
{
    const std::string marker = "monotonic ms ";
    const auto at = text.find (marker);
    if (at == std::string::npos || text.find ('\n', at) == std::string::npos)
        return std::nullopt;
    return std::strtod (text.c_str() + at + marker.size(), nullptr);
}

/** Starts program (writing its output into outputFile), waits for the stamp in the file
    where it writes it, stops it; exec to first paint in ms, or a negative value. */
double round (const std::string& program, const std::string& outputFile, const std::string& stampFile)
{
    std::remove (stampFile.c_str());
    std::remove (outputFile.c_str());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    char* argv[] = { const_cast<char*> (program.c_str()), nullptr };
    pid_t pid = 0;
    const auto start = now();
    const auto spawned = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    if (spawned != 0)
        return -1;

    std::optional<double> painted;
    for (int i = 0; i < 3000 && ! painted; ++i) // up to 30 s
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        painted = stampIn (fileText (stampFile));
    }

    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    return painted ? *painted - start : -1;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: bench_startup MANAGER MANAGER_LOG BARE [ROUNDS]\n");
        return 2;
    }

    const std::string manager = argv[1], managerLog = argv[2], bare = argv[3];
    const auto rounds = argc > 4 ? std::max (1, std::atoi (argv[4])) : 9;
    const std::string bareOutput = "/tmp/bench-startup-bare.out", managerOutput = "/tmp/bench-startup-manager.out";
    std::vector<double> managerTimes, bareTimes, ratios;

    // Warm both once: the first start of each reads its program and libraries from disk.
    round (bare, bareOutput, bareOutput);
    round (manager, managerOutput, managerLog);

    for (int i = 0; i < rounds; ++i)
    {
        const auto b = round (bare, bareOutput, bareOutput);
        const auto m = round (manager, managerOutput, managerLog);
        if (b <= 0 || m <= 0)
        {
            std::fprintf (stderr, "round %d: no first paint (manager %.1f ms, bare %.1f ms)\n", i + 1, m, b);
            return 1;
        }
        managerTimes.push_back (m);
        bareTimes.push_back (b);
        ratios.push_back (m / b);
        std::printf ("round %d: manager %.1f ms, bare window %.1f ms\n", i + 1, m, b);
    }

    std::printf ("start-up, exec to first paint, manager's library page / bare window: %.2fx "
                 "(median of %d rounds: %.1f ms against %.1f ms)\n",
                 median (ratios), rounds, median (managerTimes), median (bareTimes));
    return 0;
}
