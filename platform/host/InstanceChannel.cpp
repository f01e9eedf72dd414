#include "platform/host/InstanceChannel.h"

#include "config/Config.h"
#include "platform/Security.h"
#include "platform/StartRequest.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hub::platform::host
{
namespace
{
constexpr auto maxCommandLineBytes = (size_t) security::maximumCommandLineBytes;

// The folder must be ours alone: a folder another user made, or one reached through a link,
// would let that user read or answer our hand-over.
bool isPrivateFolder (const juce::File& folder)
{
    struct stat info {};
    if (lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    return S_ISDIR (info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

juce::File channelFolder()
{
    juce::String base ("/tmp");
    if (const auto* runtime = getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
        base = runtime;

    auto folder = juce::File (base).getChildFile (juce::String (config::applicationId) + "-" + juce::String ((int) getuid()));
    mkdir (folder.getFullPathName().toRawUTF8(), 0700);
    return folder;
}

bool makeAddress (sockaddr_un& address)
{
    const auto file = InstanceChannel::socketFile();
    if (! isPrivateFolder (file.getParentDirectory()))
        return false;

    const auto path = file.getFullPathName();
    if ((size_t) path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
        return false;

    address = {};
    address.sun_family = AF_UNIX;
    memcpy (address.sun_path, path.toRawUTF8(), (size_t) path.getNumBytesAsUTF8());
    return true;
}

bool sendAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto sent = ::send (fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= (size_t) sent;
    }
    return true;
}

bool waitReadable (int fd, int timeoutMs)
{
    pollfd p { fd, POLLIN, 0 };
    return poll (&p, 1, timeoutMs) == 1;
}

// Blocks until a later start connects or stopFd is written to; true for a connection. No
// time-out: the listener sits here all day and must cost no wake-ups while nobody starts.
bool waitForConnection (int listenFd, int stopFd)
{
    pollfd p[2] { { listenFd, POLLIN, 0 }, { stopFd, POLLIN, 0 } };
    while (poll (p, 2, -1) < 0)
        if (errno != EINTR)
            return false;
    return (p[1].revents == 0) && (p[0].revents & POLLIN) != 0;
}

bool isSameUser (int fd)
{
    ucred peer {};
    socklen_t length = sizeof (peer);
    return getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}
} // namespace

juce::File InstanceChannel::socketFile()
{
    return channelFolder().getChildFile ("instance");
}

InstanceChannel::InstanceChannel (std::function<void (const juce::String&)> callback)
    : juce::Thread ("Hub instances"), onCommandLine (std::move (callback))
{
    sockaddr_un address;
    if (! makeAddress (address))
        return;

    listenFd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return;

    // Only the holder of the application lock gets here, so a socket left by a killed
    // instance is stale and can go.
    unlink (address.sun_path);

    if (bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || listen (listenFd, 8) != 0)
    {
        close (listenFd);
        listenFd = -1;
        return;
    }

    if (pipe2 (stopFds, O_CLOEXEC) != 0)
    {
        close (listenFd);
        listenFd = -1;
        return;
    }

    listening = true;
    startThread();
}

InstanceChannel::~InstanceChannel()
{
    alive->store (false);
    signalThreadShouldExit();

    if (stopFds[1] >= 0)
    {
        [[maybe_unused]] const auto written = write (stopFds[1], "x", 1);
    }

    stopThread (2000);

    for (int fd : stopFds)
        if (fd >= 0)
            close (fd);

    if (listenFd >= 0)
    {
        close (listenFd);
        unlink (socketFile().getFullPathName().toRawUTF8());
    }
}

void InstanceChannel::run()
{
    while (! threadShouldExit())
    {
        if (! waitForConnection (listenFd, stopFds[0]))
            break;

        const int fd = accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;

        if (isSameUser (fd))
        {
            juce::MemoryBlock received;
            char buffer[4096];
            bool complete = false;

            while (received.getSize() <= maxCommandLineBytes && waitReadable (fd, 2000))
            {
                const auto count = recv (fd, buffer, sizeof (buffer), 0);
                if (count <= 0)
                    break;
                received.append (buffer, (size_t) count);

                // A hand-over ends with its line end; anything cut short before it is dropped.
                if (static_cast<const char*> (received.getData())[received.getSize() - 1] == '\n')
                {
                    complete = true;
                    break;
                }
            }

            if (complete && received.getSize() <= maxCommandLineBytes)
            {
                // Any process of this user can write here: take its bytes as well-formed text.
                auto line = security::textFromBytes (received.getData(), received.getSize() - 1);
                sendAll (fd, "ok\n", 3);

                juce::MessageManager::callAsync ([alive = alive, callback = onCommandLine, line]
                                                 {
                                                     if (alive->load() && callback)
                                                         callback (line);
                                                 });
            }
        }

        close (fd);
    }
}

bool InstanceChannel::forward (const juce::String& commandLine, int timeoutMs)
{
    sockaddr_un address;
    if (! makeAddress (address))
        return false;

    const auto payload = commandLine.replaceCharacters ("\r\n", "  ") + "\n";
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The running instance may still be starting up and not listen yet.
    do
    {
        const int fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;

        if (connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
        {
            char answer[3] {};
            const bool taken = sendAll (fd, payload.toRawUTF8(), (size_t) payload.getNumBytesAsUTF8())
                               && waitReadable (fd, timeoutMs)
                               && recv (fd, answer, sizeof (answer), MSG_WAITALL) == 3
                               && memcmp (answer, "ok\n", 3) == 0;
            close (fd);
            return taken;
        }

        close (fd);
        juce::Thread::sleep (50);
    } while (juce::Time::getMillisecondCounter() < end);

    return false;
}
} // namespace hub::platform::host
