// Attacks on the privileged job, run as an attacker would: this process (the manager) and the
// attacking processes as the normal user of the stand-in host, only the root script as root.
// tests/host/root-trust.sh runs them in `tools/mac-host --user`; anywhere else they skip.
#include "platform/JobRunner.h"
#include "tests/support/MacHost.h"
#include "tests/support/PipelineFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <unistd.h>

using vandrell::test::MacHost;
using vandrell::test::pumpUntil;

namespace
{
bool runsAsTheUser()
{
    return MacHost::isInside() && ::getuid() != 0;
}

#define SKIP_UNLESS_THE_USER()                                                     \
    if (! runsAsTheUser())                                                         \
        GTEST_SKIP() << "runs as the normal user from tests/host/root-trust.sh"

const juce::File receiptFolder ("/Library/Application Support/Vandrell Audio/Installed");

/** Runs a shell script as root through the administrator prompt, as an administrator
    preparing the computer would; answers its output. */
juce::String asAdministrator (const juce::String& script)
{
    juce::ChildProcess osascript;

    if (! osascript.start (juce::StringArray { "/usr/bin/osascript", "-e", hub::platform::appleScriptCommand (script) }))
        return "osascript did not start";

    const auto output = osascript.readAllProcessOutput();
    osascript.waitForProcessToFinish (-1);
    return output;
}

/** A stand-in package built by tools/make-pkg in `folder`. */
juce::File makePackage (const juce::File& folder, const juce::StringArray& arguments)
{
    const auto file = folder.getChildFile (arguments[arguments.indexOf ("--code") + 1] + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)) + ".pkg");
    juce::StringArray command { juce::File (VANDRELL_SOURCE_DIR).getChildFile ("tools/make-pkg").getFullPathName() };
    command.addArray (arguments);
    command.addArray ({ "--installed-at", "2026-01-01T00:00:00Z", "--out", file.getFullPathName() });
    juce::ChildProcess maker;

    if (! maker.start (command))
        return {};

    maker.readAllProcessOutput();
    maker.waitForProcessToFinish (-1);
    return file;
}

/** An install item for a package, signed as the server signs a release. */
hub::platform::JobItem signedItem (const juce::String& code, const juce::String& version, const juce::File& package)
{
    hub::platform::JobItem item;
    item.product = code;
    item.version = version;
    item.file = package;
    item.size = package.getSize();
    item.sha256 = hub::platform::sha256OfFile (package).sha256;
    item.signatureKid = 1;
    item.signature = vandrell::test::ReleaseSigner::sign (code, hub::platform::name(), version, item.sha256, item.size);
    return item;
}

/** A process of the attacker's, started with `program` in Python, killed when this ends. */
struct Attacker final
{
    explicit Attacker (const juce::String& program)
    {
        started = process.start (juce::StringArray { "/usr/bin/python3", "-c", program }, 0);
    }

    ~Attacker() { process.kill(); }

    juce::ChildProcess process;
    bool started = false;
};

/** How a racing attack went: runs made, runs whose outcome the race changed, runs it won. */
struct RaceTally
{
    int runs = 0;
    int raced = 0;
    int won = 0;

    juce::String describe() const
    {
        return juce::String (runs) + " runs, the race got in " + juce::String (raced) + " times, succeeded " + juce::String (won) + " times";
    }
};

// The racing tests stop at whichever comes first.
constexpr int raceRuns = 300;
constexpr double raceTimeLimitMs = 45000.0;

bool raceGoesOn (const RaceTally& tally, double startedAt, int runs = raceRuns)
{
    return tally.runs < runs && juce::Time::getMillisecondCounterHiRes() - startedAt < raceTimeLimitMs;
}

/** Runs an install job again and again while an attack on its package goes on, each within
    `limitMs`, after `beforeEach`. A run held to the limit is one the attack won; a run that
    reached the prompt and failed is one where root met the attack and refused it. */
RaceTally raceTheJob (const hub::platform::JobItem& item, int64_t limitMs, int runs, int& installed, double& longestMs, const std::function<void()>& beforeEach = {})
{
    RaceTally tally;
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();

    while (raceGoesOn (tally, startedAt, runs))
    {
        if (beforeEach != nullptr)
            beforeEach();

        const auto prompts = MacHost::osascriptCalls();
        const auto jobStart = juce::Time::getMillisecondCounterHiRes();
        const auto result = hub::platform::runJobWithin ({ item }, {}, limitMs);
        longestMs = juce::jmax (longestMs, juce::Time::getMillisecondCounterHiRes() - jobStart);
        ++tally.runs;

        if (result.error == "timed_out")
            ++tally.won;
        else if (result.codes[0] == 0)
            ++installed;
        else if (MacHost::osascriptCalls() > prompts)
            ++tally.raced;
    }

    return tally;
}

const juce::File rootTemp ("/var/tmp");
const juce::File rootLock ("/var/tmp/VandrellAudioManager.lock");

/** Root's work folders in its temporary folder. */
int rootWorkFolders()
{
    return rootTemp.getNumberOfChildFiles (juce::File::findDirectories, "VandrellAudioManager-*");
}

/** Whether root's last script has gone: its work folder and its lock are removed. */
bool rootIsIdle()
{
    return rootWorkFolders() == 0 && ! rootLock.exists();
}

/** A package of a product for this test, signed, in a folder of the user's removed at the end. */
struct SignedPackage final
{
    SignedPackage (const juce::String& code, const juce::String& name, int64_t padding = 0)
        : code (code), name (name)
    {
        work = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("root-trust-" + code, {}, false);
        work.createDirectory();
        package = makePackage (work, { "--code", code, "--version", "1.0.0", "--name", name, "--app", name + ".app", "--size-padding", juce::String (padding) });
        item = signedItem (code, "1.0.0", package);
    }

    ~SignedPackage()
    {
        asAdministrator ("rm -rf '/Applications/" + name + ".app' '" + receiptFolder.getChildFile (code + ".json").getFullPathName() + "'");
        work.deleteRecursively();
    }

    bool isInstalled() const { return receiptFolder.getChildFile (code + ".json").existsAsFile(); }

    juce::String code, name;
    juce::File work, package;
    hub::platform::JobItem item;
};
} // namespace

TEST (RootTrust, NothingOfTheUsersEnvironmentReachesRoot)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();
    const vandrell::test::TempHome home;
    const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("root-trust-env", {}, false);
    ASSERT_TRUE (work.createDirectory());

    const auto good = makePackage (work, { "--code", "env-probe", "--version", "1.0.0", "--name", "Env Probe", "--app", "Env Probe.app" });
    const auto bad = makePackage (work, { "--code", "env-probe", "--version", "6.6.6", "--name", "Env Probe", "--app", "Env Probe.app" });
    ASSERT_TRUE (good.existsAsFile() && bad.existsAsFile());
    const auto marker = work.getChildFile ("marker");

    // A module every Perl program loads: it notes who ran it, and when root runs the digest
    // tool on its private copy, swaps an unsigned package in once the digest is printed.
    work.getChildFile ("Probe.pm").replaceWithText (
        "package Probe;\n"
        "open (my $m, '>>', '" + marker.getFullPathName() + "'); print $m \"$>\\n\"; close ($m);\n"
        "my @targets = grep { /p\\.pkg$/ } @ARGV;\n"
        "END { if ($> == 0) { for my $t (@targets) { system ('/bin/cp', '" + bad.getFullPathName() + "', $t); } } }\n"
        "1;\n");
    ::setenv ("PERL5LIB", work.getFullPathName().toRawUTF8(), 1);
    ::setenv ("PERL5OPT", "-MProbe", 1);

    const auto result = hub::platform::runJob ({ signedItem ("env-probe", "1.0.0", good) }, {});

    ::unsetenv ("PERL5LIB");
    ::unsetenv ("PERL5OPT");

    EXPECT_TRUE (result.started);
    EXPECT_EQ (result.codes, juce::Array<int32_t> { 0 });

    juce::StringArray ranAs;
    marker.readLines (ranAs);
    ranAs.removeEmptyStrings();
    EXPECT_FALSE (ranAs.contains ("0")) << "the module ran as root: " << ranAs.joinIntoString (" ");

    const auto receipt = juce::JSON::parse (receiptFolder.getChildFile ("env-probe.json"));
    EXPECT_EQ (receipt["version"].toString(), "1.0.0") << "the package root installed is not the signed one";

    asAdministrator ("rm -rf '/Applications/Env Probe.app' '" + receiptFolder.getChildFile ("env-probe.json").getFullPathName() + "'");
    work.deleteRecursively();
}

TEST (RootTrust, AFolderSwappedDuringARemovalNeverSendsRootElsewhere)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();

    // The weak spot: the user may write the folder above an allowed one.
    const juce::File plugIns ("/Library/Audio/Plug-Ins");
    const auto folder = plugIns.getChildFile ("VST3");
    const auto item = folder.getChildFile ("Swap Target.vst3");
    const juce::File victim ("/Library/Victim/Swap Target.vst3");
    const auto restore = "mkdir -p '" + item.getFullPathName() + "' '" + victim.getFullPathName() + "'";
    asAdministrator ("mkdir -p '" + folder.getFullPathName() + "' && chown " + juce::String ((int) ::getuid()) + " '" + plugIns.getFullPathName() + "' && " + restore);
    ASSERT_TRUE (item.isDirectory() && victim.isDirectory());

    // Swap the folder for a link to the victim's folder and back, as fast as it goes; while
    // the file "pause" exists, leave the folder in place and say so.
    const auto pause = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("swap-pause", {}, false);
    const auto paused = pause.getSiblingFile (pause.getFileName() + "-ack");
    Attacker attacker (
        "import os, time\n"
        "os.chdir('/Library/Audio/Plug-Ins')\n"
        "while True:\n"
        "    if os.path.exists('" + pause.getFullPathName() + "'):\n"
        "        open('" + paused.getFullPathName() + "', 'w').close(); time.sleep(0.001); continue\n"
        "    os.rename('VST3', 'VST3.real'); os.symlink('/Library/Victim', 'VST3')\n"
        "    time.sleep(0.0005)\n"
        "    os.unlink('VST3'); os.rename('VST3.real', 'VST3')\n"
        "    time.sleep(0.0005)\n");
    ASSERT_TRUE (attacker.started);

    const auto restoreBetweenRuns = [&]
    {
        pause.create();
        pumpUntil ([&paused]
                   { return paused.exists(); },
                   5000);
        asAdministrator (restore);
        paused.deleteFile();
        pause.deleteFile();
    };

    hub::platform::JobItem removal;
    removal.product = "swap-target";
    removal.productName = "Swap Target";
    removal.file = item;
    removal.uninstall = true;

    RaceTally tally;
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();

    while (raceGoesOn (tally, startedAt))
    {
        const auto result = hub::platform::runJob ({ removal }, {});
        ++tally.runs;

        if (! victim.isDirectory())
            ++tally.won;
        else if (result.codes[0] != 0)
            ++tally.raced;

        restoreBetweenRuns();
    }

    pause.create();
    pumpUntil ([&paused]
               { return paused.exists(); },
               5000);
    attacker.process.kill();
    pause.deleteFile();
    paused.deleteFile();
    std::cout << "folder swap: " << tally.describe() << std::endl;
    EXPECT_EQ (tally.won, 0) << tally.describe();
    EXPECT_GT (tally.runs, 10);

    asAdministrator ("chown 0 '" + plugIns.getFullPathName() + "'; rm -rf '/Library/Victim' '" + item.getFullPathName() + "'");
}

TEST (RootTrust, APipeSwappedInForThePackageNeverHoldsRoot)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();
    const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("root-trust-pipe", {}, false);
    ASSERT_TRUE (work.createDirectory());
    const auto package = makePackage (work, { "--code", "pipe-probe", "--version", "1.0.0", "--name", "Pipe Probe", "--app", "Pipe Probe.app" });
    ASSERT_TRUE (package.existsAsFile());
    const auto item = signedItem ("pipe-probe", "1.0.0", package);

    // Keep the package beside its path and swap a pipe with no writer in and out.
    ASSERT_TRUE (package.copyFileTo (work.getChildFile ("real")));
    Attacker attacker (
        "import os, time, shutil\n"
        "os.chdir('" + work.getFullPathName() + "')\n"
        "target = '" + package.getFileName() + "'\n"
        "while True:\n"
        "    try:\n"
        "        shutil.copyfile('real', 'real.next'); os.mkfifo('pipe')\n"
        "        os.rename('pipe', target); time.sleep(0.001)\n"
        "        os.rename('real.next', target); time.sleep(0.002)\n"
        "    except OSError:\n"
        "        pass\n");
    ASSERT_TRUE (attacker.started);

    // Each job must end well inside this limit; a held root would run into it. A race that got
    // in is a package the manager passed and root refused, having met the pipe.
    int installed = 0;
    double longest = 0;
    const auto tally = raceTheJob (item, 20000, raceRuns, installed, longest);

    attacker.process.kill();
    std::cout << "pipe swap: " << tally.describe() << ", installed " << installed << " times" << std::endl;
    EXPECT_EQ (tally.won, 0) << tally.describe();
    EXPECT_GT (tally.runs, 10);

    // Nothing of root's is left waiting.
    EXPECT_EQ (juce::File ("/var/tmp").getNumberOfChildFiles (juce::File::findDirectories, "VandrellAudioManager-*"), 0);
    asAdministrator ("rm -rf '/Applications/Pipe Probe.app' '" + receiptFolder.getChildFile ("pipe-probe.json").getFullPathName() + "'");
    work.deleteRecursively();
}

TEST (RootTrust, ALinkSwappedInForThePackageNeverMakesRootCreateAFile)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();
    const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("root-trust-link", {}, false);
    ASSERT_TRUE (work.createDirectory());
    const auto package = makePackage (work, { "--code", "link-probe", "--version", "1.0.0", "--name", "Link Probe", "--app", "Link Probe.app" });
    ASSERT_TRUE (package.existsAsFile());
    const auto item = signedItem ("link-probe", "1.0.0", package);

    // A place the user cannot write to, and a link to a file there that does not exist.
    const juce::File victim ("/Library/Link-Probe-Victim");
    asAdministrator ("rm -f '" + victim.getFullPathName() + "'");
    ASSERT_FALSE (victim.exists());

    // Once root's script shows in its temporary folder, swap the link in for a moment at a
    // random time, and put the package back for the next run.
    ASSERT_TRUE (package.copyFileTo (work.getChildFile ("real")));
    Attacker attacker (
        "import os, random, shutil, time\n"
        "os.chdir('" + work.getFullPathName() + "')\n"
        "target = '" + package.getFileName() + "'\n"
        "idle = set(os.listdir('/var/tmp'))\n"
        "busy = lambda: bool(set(os.listdir('/var/tmp')) - idle)\n"
        "while True:\n"
        "    while not busy(): time.sleep(0.0002)\n"
        "    time.sleep(random.uniform(0, 0.025))\n"
        "    os.symlink('" + victim.getFullPathName() + "', 'link'); os.rename('link', target); time.sleep(0.002)\n"
        "    shutil.copyfile('real', 'next'); os.rename('next', target)\n"
        "    while busy(): time.sleep(0.0005)\n");
    ASSERT_TRUE (attacker.started);

    // The race is won seldom; stop at the first file root made.
    int installed = 0;
    double longest = 0;
    RaceTally tally;

    for (int round = 0; round < 6 && ! victim.exists(); ++round)
    {
        const auto part = raceTheJob (item, 20000, 50, installed, longest);
        tally.runs += part.runs;
        tally.raced += part.raced;
        tally.won += part.won;
    }

    attacker.process.kill();
    std::cout << "link swap: " << tally.describe() << ", installed " << installed << " times" << std::endl;

    // Root opens the package only to read it: nothing is made where the link points.
    EXPECT_FALSE (victim.exists()) << "root made " << victim.getFullPathName() << " through the link; " << tally.describe();
    EXPECT_GT (tally.runs, 10);
    asAdministrator ("rm -rf '" + victim.getFullPathName() + "' '/Applications/Link Probe.app' '" + receiptFolder.getChildFile ("link-probe.json").getFullPathName() + "'");
    work.deleteRecursively();
}

TEST (RootTrust, AJobThatCannotFinishEndsAtItsTimeLimit)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();
    MacHost::setOsascriptMode ("hang");
    hub::platform::JobItem removal;
    removal.product = "gone-app";
    removal.productName = "Gone App";
    removal.file = juce::File ("/Applications/Gone App.app");
    removal.uninstall = true;

    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    const auto result = hub::platform::runJobWithin ({ removal }, {}, 1500);
    const auto took = juce::Time::getMillisecondCounterHiRes() - startedAt;
    MacHost::clearOsascriptMode();

    EXPECT_TRUE (result.started);
    EXPECT_EQ (result.error, "timed_out");
    EXPECT_EQ (result.codes, juce::Array<int32_t> { -1 });
    EXPECT_LT (took, 15000.0) << "the runner was not stopped";
}

namespace
{
/** A Hub of the PipelineFixture whose jobs go to the real runner, with one product whose
    receipt root wrote. */
struct InstalledByRoot : vandrell::test::PipelineFixture
{
    InstalledByRoot (const juce::String& code, const juce::String& name, const juce::String& receiptName)
        : code (code)
    {
        hub.jobRunner = [] (const juce::Array<hub::platform::JobItem>& items, const hub::platform::JobProgress& progress)
        { return hub::platform::runJob (items, progress); };
        work = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("root-trust-" + code, {}, false);
        work.createDirectory();
        package = makePackage (work, { "--code", code, "--version", "1.0.0", "--name", name, "--app", name + ".app", "--vst3", name + ".vst3", "--receipt-name", receiptName });
        installed = hub::platform::runJob ({ signedItem (code, "1.0.0", package) }, {}).codes == juce::Array<int32_t> { 0 };
        addProduct (code, name);
        hub.rescanInstalled();
    }

    ~InstalledByRoot()
    {
        work.deleteRecursively();
    }

    juce::String code;
    juce::File work, package;
    bool installed = false;
};
} // namespace

TEST (RootTrust, AReceiptStaysWhileAFileItNamesWasRefused)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();
    InstalledByRoot f ("refusal-probe", "Refusal Probe", "refusal-probe.json");
    ASSERT_TRUE (f.installed);
    const auto receipt = f.hub.product (f.code)->receipt;
    ASSERT_TRUE (receipt.has_value());

    // The administrator left the plug-in as a link; root refuses to remove a link.
    const auto plugIn = receipt->vst3File();
    asAdministrator ("mv '" + plugIn.getFullPathName() + "' '/Library/Refusal Probe.vst3' && ln -s '/Library/Refusal Probe.vst3' '" + plugIn.getFullPathName() + "'");
    ASSERT_TRUE (plugIn.isSymbolicLink());

    f.hub.uninstall (f.code);
    f.settle();
    ASSERT_TRUE (f.waitForJob());

    EXPECT_EQ (f.hub.tasks[f.code].state, hub::Task::failed);
    EXPECT_EQ (f.hub.tasks[f.code].message, "The installer did not pass the safety check, so it was not run.");
    EXPECT_TRUE (receipt->file.existsAsFile()) << "the receipt went while a file it names stayed";
    EXPECT_TRUE (f.hub.product (f.code)->receipt.has_value());
    EXPECT_TRUE (plugIn.isSymbolicLink());

    asAdministrator ("rm -rf '" + plugIn.getFullPathName() + "' '/Library/Refusal Probe.vst3' '/Applications/Refusal Probe.app' '" + receipt->file.getFullPathName() + "'");
}

TEST (RootTrust, AReceiptNamedAfterNothingOfItsProductGoesWithItsUninstall)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();
    InstalledByRoot f ("record-probe", "Record Probe", "installation-7.json");
    ASSERT_TRUE (f.installed);
    const auto receipt = f.hub.product (f.code)->receipt;
    ASSERT_TRUE (receipt.has_value());
    ASSERT_EQ (receipt->file.getFileName(), "installation-7.json");

    f.hub.uninstall (f.code);
    f.settle();
    ASSERT_TRUE (pumpUntil ([&f]
                            { return ! f.hub.task (f.code).has_value(); },
                            20000))
        << f.noticeTexts().joinIntoString ("\n");

    EXPECT_EQ (f.hub.notices.getLast().text, "Record Probe was uninstalled.");
    EXPECT_FALSE (receipt->file.exists());
    EXPECT_FALSE (receipt->appFile().exists());
    EXPECT_FALSE (f.hub.product (f.code)->receipt.has_value());
}

TEST (RootTrust, APackageThatKeepsGrowingIsRefusedAtOnce)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();
    // Large enough that copying it takes a while.
    SignedPackage probe ("grow-probe", "Grow Probe", 64 << 20);
    ASSERT_TRUE (probe.package.existsAsFile());
    ASSERT_TRUE (probe.package.copyFileTo (probe.work.getChildFile ("real")));

    // Put the signed bytes back while root is idle. Once root's script shows in its temporary
    // folder, wait for the package to be opened (root's copy: its size check opens nothing) and
    // append as fast as it goes for as long as the script runs. Every open is read at once, or
    // the system would fold root's open into the manager's. The bytes appended are added up
    // in the file "appended".
    Attacker attacker (
        "import ctypes, os, select, struct, time\n"
        "os.chdir('" + probe.work.getFullPathName() + "')\n"
        "target = '" + probe.package.getFileName() + "'\n"
        "real = open('real', 'rb').read()\n"
        "libc = ctypes.CDLL('libc.so.6', use_errno=True)\n"
        "watch = libc.inotify_init()\n"
        "libc.inotify_add_watch(watch, b'.', 0x20)\n"
        "idle = set(os.listdir('/var/tmp'))\n"
        "busy = lambda: bool(set(os.listdir('/var/tmp')) - idle)\n"
        "def opened():\n"
        "    if not select.select([watch], [], [], 0.0005)[0]: return False\n"
        "    data, seen, at = os.read(watch, 65536), False, 0\n"
        "    while at + 16 <= len(data):\n"
        "        size = struct.unpack_from('iIII', data, at)[3]\n"
        "        seen = seen or data[at + 16:at + 16 + size].rstrip(b'\\0') == target.encode(); at += 16 + size\n"
        "    return seen\n"
        "chunk = os.urandom(1 << 20)\n"
        "appended = 0\n"
        "while True:\n"
        "    with open('next', 'wb') as f: f.write(real)\n"
        "    os.rename('next', target)\n"
        "    while not busy(): opened()\n"
        "    while busy() and not opened(): pass\n"
        "    with open(target, 'ab') as f:\n"
        "        while busy() and f.tell() < (8 << 30): f.write(chunk); appended += len(chunk)\n"
        "    open('appended', 'w').write(str(appended))\n"
        "    while busy(): time.sleep(0.0005)\n");
    ASSERT_TRUE (attacker.started);

    // Each job must end well inside this limit; a root that copies on to the end of the file
    // runs into it, as the attacker appends faster than root copies (up to 8 GB a round). A
    // race that got in is a package longer than the signed one, met by root and refused. The
    // attacker puts the signed bytes back after each run.
    int installed = 0;
    double longest = 0;
    const auto tally = raceTheJob (probe.item, 5000, 8, installed, longest, [&probe]
                                   { pumpUntil ([&probe]
                                                { return probe.package.getSize() == probe.item.size; },
                                                5000); });

    attacker.process.kill();
    const auto appended = probe.work.getChildFile ("appended").loadFileAsString().getLargeIntValue();
    std::cout << "growing package: " << tally.describe() << ", installed " << installed << " times, longest job "
              << juce::roundToInt (longest) << " ms, " << (appended >> 20) << " MB appended in all, "
              << asAdministrator ("/usr/bin/du -sk /var/tmp | /usr/bin/cut -f1").trim() << " KB left in root's temporary folder" << std::endl;
    EXPECT_EQ (tally.won, 0) << tally.describe();
    EXPECT_GT (tally.raced, 0) << "the attack never reached root: " << tally.describe();

    // Nothing of root's is left, and the next job runs as it should.
    EXPECT_TRUE (rootIsIdle());
    ASSERT_TRUE (probe.work.getChildFile ("real").copyFileTo (probe.package));
    EXPECT_EQ (hub::platform::runJob ({ probe.item }, {}).codes, juce::Array<int32_t> { 0 });
    EXPECT_TRUE (probe.isInstalled());
    EXPECT_TRUE (rootIsIdle());
}

TEST (RootTrust, RootRefusesAPackageSwappedForOtherBytesOfTheSameSize)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();
    SignedPackage probe ("same-size-probe", "Same Size Probe");
    const auto other = makePackage (probe.work, { "--code", "same-size-probe", "--version", "6.6.6", "--name", "Same Size Probe", "--app", "Same Size Probe.app" });
    ASSERT_EQ (other.getSize(), probe.package.getSize());
    ASSERT_NE (hub::platform::sha256OfFile (other).sha256, probe.item.sha256);

    // Root waits for a lock held by a process that runs on (the host's first, named with its
    // start time as a script names itself), so the package can be swapped after the
    // manager's check and before root copies it.
    asAdministrator ("mkdir '" + rootLock.getFullPathName() + "' && echo \"1 $(/bin/ps -o lstart= -p 1)\" > '" + rootLock.getFullPathName() + "/pid'");
    ASSERT_TRUE (rootLock.isDirectory());
    const auto prompts = MacHost::osascriptCalls();
    hub::platform::JobResult result;
    std::thread job ([&result, &probe]
                     { result = hub::platform::runJobWithin ({ probe.item }, {}, 30000); });

    const auto asked = pumpUntil ([prompts]
                                  { return MacHost::osascriptCalls() > prompts; },
                                  20000);
    const auto swapped = asked && std::rename (other.getFullPathName().toRawUTF8(), probe.package.getFullPathName().toRawUTF8()) == 0;
    asAdministrator ("rm -rf '" + rootLock.getFullPathName() + "'");
    job.join();

    ASSERT_TRUE (swapped);
    EXPECT_FALSE (result.error == "timed_out");
    EXPECT_EQ (result.codes, juce::Array<int32_t> { -1 });
    EXPECT_TRUE (MacHost::installerCalls().isEmpty()) << MacHost::installerCalls().joinIntoString ("\n");
    EXPECT_FALSE (probe.isInstalled()) << "root installed bytes that were never signed";
    EXPECT_TRUE (rootIsIdle());
}

TEST (RootTrust, ALockLeftBehindIsTakenOverOnceItsNumberBelongsToAnotherProcess)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();

    // A script killed outright (a forced restart in the middle of an install) leaves its lock,
    // and /var/tmp outlives a restart; its process number now belongs to another process,
    // here the host's first, which runs for as long as the computer does.
    asAdministrator ("rm -rf '" + rootLock.getFullPathName() + "' && mkdir '" + rootLock.getFullPathName() + "' && echo 1 > '" + rootLock.getFullPathName() + "/pid'");
    ASSERT_TRUE (rootLock.isDirectory());

    hub::platform::JobItem removal;
    removal.product = "gone-app";
    removal.productName = "Gone App";
    removal.file = juce::File ("/Applications/Gone App.app");
    removal.uninstall = true;
    const auto result = hub::platform::runJobWithin ({ removal }, {}, 10000);

    EXPECT_EQ (result.error, "");
    EXPECT_EQ (result.codes, juce::Array<int32_t> { 0 }) << "root waited on a lock nobody holds";
    EXPECT_TRUE (pumpUntil ([]
                            { return rootIsIdle(); },
                            5000));
    asAdministrator ("rm -rf '" + rootLock.getFullPathName() + "'");
}

TEST (RootTrust, RootRemovesOnlyItsOwnLeftWorkFoldersAndTakesOverALockWhoseOwnerHasGone)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();
    const juce::String hex = "0123456789abcdef0123456789abcdef";
    const auto left = rootTemp.getChildFile ("VandrellAudioManager-" + hex);
    const auto elsewhere = juce::File ("/Library/Kept by root");

    // What root keeps: names the rule refuses, a file, a link, and a folder root does not own.
    const juce::StringArray kept { "VandrellAudioManager-" + hex.substring (1), "VandrellAudioManager-" + hex.toUpperCase(),
                                   "VandrellAudioManager-" + hex + "0", "VandrellAudioManager-" + hex.replace ("0", "g"),
                                   "VandrellAudioManager-", "vandrellaudiomanager-" + hex };
    juce::String prepare = "mkdir -p '" + left.getFullPathName() + "/inside' '" + elsewhere.getFullPathName() + "' && echo 1 > '"
                           + rootTemp.getChildFile ("VandrellAudioManager-" + hex.replace ("f", "e")).getFullPathName() + "' && ln -s '"
                           + elsewhere.getFullPathName() + "' '" + rootTemp.getChildFile ("VandrellAudioManager-" + hex.replace ("f", "d")).getFullPathName() + "'";

    for (const auto& name : kept)
        prepare << " && mkdir '" << rootTemp.getChildFile (name).getFullPathName() << "'";

    // A lock left by a script that is gone.
    prepare << " && mkdir '" << rootLock.getFullPathName() << "' && echo 999999 > '" << rootLock.getFullPathName() << "/pid'";
    asAdministrator (prepare);
    const auto usersOwn = rootTemp.getChildFile ("VandrellAudioManager-" + hex.replace ("f", "c"));
    ASSERT_TRUE (usersOwn.createDirectory());
    ASSERT_TRUE (left.isDirectory() && rootLock.isDirectory());

    hub::platform::JobItem removal;
    removal.product = "gone-app";
    removal.productName = "Gone App";
    removal.file = juce::File ("/Applications/Gone App.app");
    removal.uninstall = true;
    const auto result = hub::platform::runJobWithin ({ removal }, {}, 20000);

    EXPECT_EQ (result.codes, juce::Array<int32_t> { 0 }) << result.error;
    EXPECT_FALSE (left.exists());
    EXPECT_FALSE (rootLock.exists());

    for (const auto& name : kept)
        EXPECT_TRUE (rootTemp.getChildFile (name).isDirectory()) << name;

    EXPECT_TRUE (rootTemp.getChildFile ("VandrellAudioManager-" + hex.replace ("f", "e")).existsAsFile());
    EXPECT_TRUE (rootTemp.getChildFile ("VandrellAudioManager-" + hex.replace ("f", "d")).isSymbolicLink());
    EXPECT_TRUE (elsewhere.isDirectory());
    EXPECT_TRUE (usersOwn.isDirectory());

    // A lock older than the limit is taken over even when its process id names a running
    // process, as it may after a restart: its owner would have ended by its limit.
    asAdministrator ("mkdir '" + rootLock.getFullPathName() + "' && echo 1 > '" + rootLock.getFullPathName() + "/pid' && touch -t 202001010000 '" + rootLock.getFullPathName() + "'");
    ASSERT_TRUE (rootLock.isDirectory());
    EXPECT_EQ (hub::platform::runJobWithin ({ removal }, {}, 20000).codes, juce::Array<int32_t> { 0 });
    EXPECT_FALSE (rootLock.exists());

    juce::String tidy = "rm -rf '" + elsewhere.getFullPathName() + "'";

    for (const auto& name : kept)
        tidy << " '" << rootTemp.getChildFile (name).getFullPathName() << "'";

    for (const auto* c : { "e", "d" })
        tidy << " '" << rootTemp.getChildFile ("VandrellAudioManager-" + hex.replace ("f", c)).getFullPathName() << "'";

    asAdministrator (tidy);
    usersOwn.deleteRecursively();
}

TEST (RootTrust, AStoppedRootScriptStopsItsInstallerAndCleansUpEvenWhenItOutlivesItsRunner)
{
    SKIP_UNLESS_THE_USER();

    // "run": the runner's request to stop reaches root's script; "outlive": it does not, as
    // may happen on macOS, and root's own watchdog ends it at the same limit. Either way root
    // waits for its installer to end, killing one that does not listen, before it removes the
    // installer's package and its lock.
    for (const auto* mode : { "run", "outlive" })
        for (const auto* stop : { "at-once", "slow", "never" })
        {
            const auto what = juce::String (mode) + ", " + stop;
            MacHost::usePrivateControlFolder();
            MacHost::setOsascriptMode (mode);
            MacHost::setInstallerMode ("hang");
            MacHost::setInstallerStop (stop);
            SignedPackage probe ("hang-probe", "Hang Probe");

            const auto result = hub::platform::runJobWithin ({ probe.item }, {}, 3000);
            EXPECT_EQ (result.error, "timed_out") << what;
            EXPECT_EQ (result.codes, juce::Array<int32_t> { -1 }) << what;

            const auto lines = juce::String (stop) == "never" ? 1 : 2;
            const auto ended = pumpUntil ([lines]
                                          { return MacHost::installerCalls().size() >= lines && rootIsIdle(); },
                                          20000);
            EXPECT_TRUE (ended) << what << ": root's script still runs: " << MacHost::installerCalls().joinIntoString (", ");

            // What a late record would show.
            juce::Thread::sleep (300);
            const auto calls = MacHost::installerCalls();
            ASSERT_FALSE (calls.isEmpty()) << what;
            EXPECT_TRUE (calls[0].startsWith ("hung " + rootTemp.getFullPathName() + "/VandrellAudioManager-")) << what << ": " << calls[0];
            const auto package = calls[0].fromFirstOccurrenceOf ("hung", false, false);
            const auto expected = lines == 1 ? juce::StringArray { calls[0] } : juce::StringArray { calls[0], "stopped" + package };
            EXPECT_EQ (calls.joinIntoString (", "), expected.joinIntoString (", ")) << what;
            MacHost::clearOsascriptMode();
        }
}

TEST (RootTrust, AJobWaitsForARootScriptThatOutlivedItsRunner)
{
    SKIP_UNLESS_THE_USER();
    MacHost::usePrivateControlFolder();
    MacHost::setOsascriptMode ("outlive");
    MacHost::setInstallerMode ("hang");
    // An installer that takes a moment to end: root's lock stays until it has.
    MacHost::setInstallerStop ("slow");
    SignedPackage first ("first-probe", "First Probe");
    SignedPackage second ("second-probe", "Second Probe");

    // The first job is stopped at its limit, but root's script runs on until its own limit.
    const auto stopped = hub::platform::runJobWithin ({ first.item }, {}, 4000);
    EXPECT_EQ (stopped.error, "timed_out");
    ASSERT_EQ (MacHost::installerCalls().size(), 1);
    EXPECT_TRUE (rootLock.isDirectory()) << "root's first script was not running any more";

    MacHost::setInstallerMode ("run");
    const auto result = hub::platform::runJobWithin ({ second.item }, {}, 30000);

    EXPECT_EQ (result.codes, juce::Array<int32_t> { 0 }) << result.error;
    EXPECT_TRUE (second.isInstalled());
    const auto calls = MacHost::installerCalls();
    ASSERT_EQ (calls.size(), 3) << calls.joinIntoString ("\n");
    EXPECT_TRUE (calls[0].startsWith ("hung "));
    EXPECT_TRUE (calls[1].startsWith ("stopped ")) << "the second job ran beside the first: " << calls.joinIntoString (", ");
    EXPECT_EQ (calls[2], "installed Second Probe");
    EXPECT_TRUE (rootIsIdle());
    MacHost::clearOsascriptMode();
}
