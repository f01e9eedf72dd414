// Exec to the first painted window: the manager's library page from its cached library
// against the bare window's empty content, started in turn by this launcher in one run.
//
//   bench_startup MANAGER MANAGER_LOG BARE [ROUNDS] [EVICT_LIST] [OTHER_MANAGER]
//                                                        (bench/startup.sh prepares the home)
//
// Both programs print the monotonic clock at their first paint (the manager into its log,
// the bare window on its output); the launcher reads the same clock just before the exec.
// With EVICT_LIST (a file naming one file or folder a line: the programs, their libraries,
// the manager's caches), those files leave the page cache before every start: a cold start
// as far as one user can make it on a shared machine. OTHER_MANAGER, another build of the
// manager, is started in every round too, to compare two builds in one run.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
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

/** Drops every file named in listFile (folders: every file below them) from the page cache. */
void evict (const std::string& listFile)
{
    const auto drop = [] (const std::filesystem::path& file)
    {
        const auto fd = open (file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        fdatasync (fd);
        posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
        close (fd);
    };

    std::ifstream list (listFile);
    for (std::string line; std::getline (list, line);)
    {
        std::error_code error;
        if (std::filesystem::is_directory (line, error))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator (line, error))
                if (entry.is_regular_file (error))
                    drop (entry.path());
        }
        else if (! line.empty())
        {
            drop (line);
        }
    }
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
        std::fprintf (stderr, "usage: bench_startup MANAGER MANAGER_LOG BARE [ROUNDS] [EVICT_LIST] [OTHER_MANAGER]\n");
        return 2;
    }

    const std::string manager = argv[1], managerLog = argv[2], bare = argv[3];
    const auto rounds = argc > 4 ? std::max (1, std::atoi (argv[4])) : 9;
    const std::string evictList = argc > 5 ? argv[5] : "";
    const std::string other = argc > 6 ? argv[6] : "";
    const std::string bareOutput = "/tmp/bench-startup-bare.out", managerOutput = "/tmp/bench-startup-manager.out";
    std::vector<double> managerTimes, bareTimes, otherTimes, ratios, otherRatios;

    const auto start = [&] (const std::string& program, const std::string& output, const std::string& stamp)
    {
        if (! evictList.empty())
            evict (evictList);
        return round (program, output, stamp);
    };

    // Warm both once: the first start of each reads its program and libraries from disk.
    round (bare, bareOutput, bareOutput);
    round (manager, managerOutput, managerLog);
    if (! other.empty())
        round (other, managerOutput, managerLog);

    for (int i = 0; i < rounds; ++i)
    {
        const auto b = start (bare, bareOutput, bareOutput);
        const auto m = start (manager, managerOutput, managerLog);
        const auto o = other.empty() ? 1.0 : start (other, managerOutput, managerLog);
        if (b <= 0 || m <= 0 || o <= 0)
        {
            std::fprintf (stderr, "round %d: no first paint (manager %.1f ms, bare %.1f ms, other %.1f ms)\n", i + 1, m, b, o);
            return 1;
        }
        managerTimes.push_back (m);
        bareTimes.push_back (b);
        ratios.push_back (m / b);
        if (! other.empty())
        {
            otherTimes.push_back (o);
            otherRatios.push_back (o / b);
            std::printf ("round %d: manager %.1f ms, other build %.1f ms, bare window %.1f ms\n", i + 1, m, o, b);
        }
        else
        {
            std::printf ("round %d: manager %.1f ms, bare window %.1f ms\n", i + 1, m, b);
        }
    }

    const auto how = evictList.empty() ? "warm" : "cold";
    std::printf ("start-up (%s), exec to first paint, manager's library page / bare window: %.2fx "
                 "(median of %d rounds: %.1f ms against %.1f ms)\n",
                 how, median (ratios), rounds, median (managerTimes), median (bareTimes));
    if (! other.empty())
        std::printf ("start-up (%s), the other build / bare window: %.2fx (median %.1f ms)\n", how, median (otherRatios), median (otherTimes));
    return 0;
}
