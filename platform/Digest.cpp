#include "platform/Digest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hub::platform
{
namespace
{
// Large enough that the system calls cost nothing beside the hashing, small enough to stay
// in the processor's caches between the read and the hash.
constexpr size_t readSize = 1024 * 1024;

struct OpenFile
{
    const int fd;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close (fd);
    }
};
} // namespace

void Sha256::ContextDeleter::operator() (evp_md_ctx_st* c) const
{
    EVP_MD_CTX_free (c);
}

Sha256::Sha256()
    : context (EVP_MD_CTX_new())
{
    reset();
}

Sha256::~Sha256() = default;

void Sha256::reset()
{
    failed = context == nullptr || EVP_DigestInit_ex (context.get(), EVP_sha256(), nullptr) != 1;
}

void Sha256::update (const void* data, size_t size)
{
    if (failed || size == 0)
        return;

    failed = data == nullptr || EVP_DigestUpdate (context.get(), data, size) != 1;
}

juce::String Sha256::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;

    const bool ok = ! failed && EVP_DigestFinal_ex (context.get(), digest, &length) == 1 && length == 32;
    reset();

    return ok ? juce::String::toHexString (digest, (int) length, 0) : juce::String();
}

FileDigest sha256OfFile (const juce::File& file)
{
    const std::atomic<bool> never { false };
    return sha256OfFile (file, never);
}

FileDigest sha256OfFile (const juce::File& file, const std::atomic<bool>& stop)
{
    const auto path = file.getFullPathName();

    // Opened without waiting and only then looked at: a pipe or a device swapped in at this
    // path after a look would block the reader in open() or never end; a regular file
    // reads the same either way.
    const OpenFile opened { ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) };
    const auto fd = opened.fd;

    if (fd < 0)
        return { {}, (errno == ENOENT ? "The file does not exist: " : "The file could not be opened: ") + path + " (" + juce::String (std::strerror (errno)) + ")" };

    struct stat info
    {
    };

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return { {}, "Not a regular file: " + path };

    juce::HeapBlock<char> buffer (readSize);
    Sha256 digest;

    for (;;)
    {
        if (stop.load())
            return { {}, "The digest was stopped: " + path };

        const auto got = ::read (fd, buffer.get(), readSize);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return { {}, "The file could not be read: " + path + " (" + juce::String (std::strerror (errno)) + ")" };

        if (got == 0)
            break;

        digest.update (buffer.get(), (size_t) got);
    }

    auto hex = digest.finishHex();
    if (hex.isEmpty())
        return { {}, "The digest could not be computed: " + path };

    return { hex, {} };
}
} // namespace hub::platform
