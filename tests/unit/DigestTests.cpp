#include "platform/Digest.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using hub::platform::Sha256;
using hub::platform::sha256OfFile;

namespace
{
const juce::String emptyDigest ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

struct TempFolder
{
    juce::TemporaryFile folder;
    TempFolder() { folder.getFile().createDirectory(); }
    ~TempFolder() { folder.getFile().deleteRecursively(); }
    juce::File operator/ (const char* name) const { return folder.getFile().getChildFile (name); }
};
} // namespace

TEST (Digest, knownDigestsFedInPieces)
{
    Sha256 digest;
    EXPECT_EQ (digest.finishHex(), emptyDigest);

    digest.update ("abc", 3);
    EXPECT_EQ (digest.finishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // A million "a" in uneven pieces: the standard long test of SHA-256.
    const std::string block (997, 'a');
    size_t left = 1000000;
    while (left > 0)
    {
        const auto piece = std::min (left, block.size());
        digest.update (block.data(), piece);
        left -= piece;
    }
    EXPECT_EQ (digest.finishHex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

    digest.update ("abc", 3);
    digest.reset();
    EXPECT_EQ (digest.finishHex(), emptyDigest);
}

TEST (Digest, wholeFilesAcrossManyReads)
{
    TempFolder temp;

    juce::MemoryBlock data (5 * 1024 * 1024 / 2 + 17);
    juce::Random random (42);
    random.fillBitsRandomly (data.getData(), data.getSize());

    const auto file = temp / "Synth One.pkg";
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

    const auto result = sha256OfFile (file);
    EXPECT_TRUE (result.ok()) << result.error;
    EXPECT_EQ (result.sha256, juce::SHA256 (data).toHexString());

    const auto empty = temp / "empty.pkg";
    ASSERT_TRUE (empty.create().wasOk());
    EXPECT_EQ (sha256OfFile (empty).sha256, emptyDigest);
}

TEST (Digest, filesThatCannotBeReadAreClearFailures)
{
    TempFolder temp;
    const auto fifo = temp / "pipe.pkg";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // A pipe would block the reader forever; a folder reads as nothing.
    for (const auto& file : { temp / "missing.pkg", temp.folder.getFile(), fifo })
    {
        const auto result = sha256OfFile (file);
        EXPECT_FALSE (result.ok()) << file.getFullPathName();
        EXPECT_TRUE (result.sha256.isEmpty());
        EXPECT_TRUE (result.error.contains (file.getFullPathName())) << result.error;
    }
}

TEST (Digest, aPipeSwappedInAfterALookNeverHoldsTheReader)
{
    // Someone swaps a pipe and the real file at the path in turn: each digest must answer at
    // once, with the file's digest or a refusal, never wait in open() for a writer that never
    // comes.
    TempFolder temp;
    const auto target = temp / "Package.pkg", real = temp / "real", pipe = temp / "pipe";
    ASSERT_TRUE (real.replaceWithText ("the package"));
    ASSERT_TRUE (real.copyFileTo (target));
    const auto expected = sha256OfFile (real).sha256;

    // One pipe, linked in again each time, so a reader it holds can be let go at the end.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    std::atomic<bool> swapping { true };
    std::thread swapper ([&]
                         {
                             const auto t = target.getFullPathName().toStdString(), r = real.getFullPathName().toStdString(), p = pipe.getFullPathName().toStdString();
                             while (swapping)
                             {
                                 for (const auto& from : { p, r })
                                 {
                                     ::link (from.c_str(), (from + ".next").c_str());
                                     ::rename ((from + ".next").c_str(), t.c_str());
                                     std::this_thread::sleep_for (std::chrono::microseconds (300));
                                 }
                             } });

    std::atomic<int> done { 0 }, refused { 0 }, wrong { 0 };
    std::atomic<bool> finished { false };
    std::thread reader ([&]
                        {
                            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (2);
                            while (std::chrono::steady_clock::now() < until)
                            {
                                const auto result = sha256OfFile (target);
                                ++(result.ok() ? done : refused);
                                if (result.ok() && result.sha256 != expected)
                                    ++wrong;
                            }
                            finished = true; });

    // A reader held in open() shows as no progress for a second; a writer lets it go.
    int last = -1;
    bool held = false;
    while (! finished && ! held)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        const int now = done + refused;
        held = now == last && ! finished;
        last = now;
    }
    swapping = false;
    swapper.join();
    for (int i = 0; i < 50 && held; ++i)
    {
        const auto fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    reader.join();

    EXPECT_FALSE (held) << "a digest waited in open() for a writer";
    EXPECT_GT (done + refused, 100);
    EXPECT_EQ (wrong, 0);
}

TEST (Digest, aStoppedDigestGivesUpWithoutReadingTheRest)
{
    TempFolder temp;

    // Sparse, so it costs no disk, but hashing all of it would take many minutes.
    const auto huge = temp / "Huge.pkg";
    ASSERT_TRUE (huge.create().wasOk());
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) 1 << 40), 0);

    std::atomic<bool> stop { true };
    const auto stopped = hub::platform::sha256OfFile (huge, stop);
    EXPECT_FALSE (stopped.ok());
    EXPECT_TRUE (stopped.sha256.isEmpty());
    EXPECT_TRUE (stopped.error.contains (huge.getFullPathName())) << stopped.error;

    // Stopped from another thread while it reads: it ends at the next piece.
    stop = false;
    hub::platform::FileDigest result;
    std::thread reader ([&]
                        { result = hub::platform::sha256OfFile (huge, stop); });
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    stop = true;
    reader.join();
    EXPECT_FALSE (result.ok());
    EXPECT_TRUE (result.sha256.isEmpty());

    // A flag that stays down changes nothing.
    const std::atomic<bool> never { false };
    const auto small = temp / "small.pkg";
    ASSERT_TRUE (small.replaceWithText ("abc"));
    EXPECT_EQ (hub::platform::sha256OfFile (small, never).sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
