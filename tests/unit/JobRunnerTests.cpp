#include "platform/JobRunner.h"

#include <gtest/gtest.h>

using hub::platform::JobItem;

namespace
{
const juce::String digest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

JobItem installItem (const juce::String& path)
{
    JobItem item;
    item.product = "pro-amp";
    item.file = juce::File (path);
    item.sha256 = digest;
    item.size = 1234;
    item.version = "1.2.0";
    return item;
}

JobItem uninstallItem (const juce::String& path)
{
    JobItem item;
    item.product = "pro-amp";
    item.productName = "Pro Amp";
    item.file = juce::File (path);
    item.uninstall = true;
    return item;
}

juce::String scriptFor (const juce::Array<JobItem>& items, bool& anyAdded)
{
    juce::Array<bool> admitted;
    admitted.insertMultiple (0, true, items.size());
    return hub::platform::macRootScript (items, admitted, anyAdded);
}

// The whole text root's clean shell runs for one install and one removal whose path holds a
// single quote.
const char* const goldenBody =
    R"sh(umask 077; )sh"
    R"sh(t=/var/tmp; l=$t/VandrellAudioManager.lock; d=; c=; g=; h=0; k=0; z=0; a=0; y=; )sh"
    R"sh(halt() { [ -n "$c" ] || [ "$a" = 0 ] || [ "$!" = "$y" ] || c=$!; [ -n "$c" ] || return 0; kill -TERM "$c" 2> /dev/null; )sh"
    R"sh((/bin/sleep 2 & s=$!; trap 'kill "$s"; exit' TERM; wait "$s"; kill -KILL "$c") < /dev/null > /dev/null 2>&1 & x=$!; )sh"
    R"sh(while wait "$c" 2> /dev/null; [ $? -gt 128 ] && kill -0 "$c" 2> /dev/null; do :; done; )sh"
    R"sh(kill -TERM "$x" 2> /dev/null; wait "$x"; c=; a=0; }; )sh"
    R"sh(quit() { halt; [ -z "$d" ] || /bin/rm -rf -- "$d"; [ "$h" = 0 ] || { /bin/rm -rf -- "$l"; h=0; }; )sh"
    R"sh([ -z "$g" ] || kill -TERM "$g" 2> /dev/null; d=; h=0; g=; }; )sh"
    R"sh(stop() { [ "$z" = 0 ] || return 0; z=1; quit; exit 143; }; )sh"
    R"sh(trap stop TERM INT HUP PIPE; )sh"
    R"sh(bg() { y=$!; a=1; "$@" & c=$!; wait "$c"; r=$?; a=0; c=; return "$r"; }; )sh"
    R"sh(lock() { e=0; f=0; while ! /bin/mkdir "$l" 2> /dev/null; do o=$(/bin/cat "$l/pid" 2> /dev/null); q=${o%% *}; )sh"
    R"sh(if [ -L "$l" ] || [ ! -d "$l" ] || [ "$(/usr/bin/stat -f%u "$l")" != 0 ] )sh"
    R"sh(|| { [ -n "$o" ] && { ! kill -0 "$q" 2> /dev/null || [ "$(/bin/ps -o lstart= -p "$q" 2> /dev/null)" != "${o#"$q" }" ]; }; } )sh"
    R"sh(|| { [ -z "$o" ] && [ "$e" = 1 ]; } )sh"
    R"sh(|| [ -n "$(/usr/bin/find "$l" -prune -mmin +$((w / 60 + 1)) 2> /dev/null)" ]; )sh"
    R"sh(then /bin/rm -rf -- "$l"; e=0; [ "$f" = 0 ] || bg /bin/sleep 1; f=1; else [ -n "$o" ] || e=1; f=0; bg /bin/sleep 1; fi; )sh"
    R"sh(done; h=1; echo "$$ $(/bin/ps -o lstart= -p $$ 2> /dev/null)" > "$l/pid"; }; )sh"
    R"sh(work() { for o in "$t"/VandrellAudioManager-*; do n=${o#"$t"/VandrellAudioManager-}; )sh"
    R"sh(case $n in *[!0-9a-f]*) continue ;; esac; )sh"
    R"sh([ ${#n} = 32 ] && [ ! -L "$o" ] && [ -d "$o" ] && [ "$(/usr/bin/stat -f%u "$o")" = 0 ] && /bin/rm -rf -- "$o"; done; )sh"
    R"sh(n=$(/usr/bin/od -An -N16 -tx1 /dev/urandom | /usr/bin/tr -d ' \n'); case $n in *[!0-9a-f]*) return ;; esac; )sh"
    R"sh([ ${#n} = 32 ] && /bin/mkdir "$t/VandrellAudioManager-$n" && d=$t/VandrellAudioManager-$n; }; )sh"
    R"sh(cpk() { bg /usr/bin/perl -e 'use Fcntl; my ($p, $n, $o) = @ARGV; my ($f, $w); )sh"
    R"sh(sysopen ($f, $p, O_RDONLY | O_NONBLOCK | O_NOFOLLOW) && -f $f && (-s _) == $n && fcntl ($f, F_SETFL, 0) )sh"
    R"sh(&& sysopen ($w, $o, O_WRONLY | O_CREAT | O_EXCL, 0600) or exit 1; $n++; )sh"
    R"sh(while ($n > 0) { my $r = sysread ($f, my $b, $n < 1048576 ? $n : 1048576); defined $r or exit 1; $r or last; )sh"
    R"sh((syswrite ($w, $b) // -1) == $r or exit 1; $n -= $r; } close ($w) or exit 1' "$1" "$2" "$d/p.pkg" 2> /dev/null; }; )sh"
    R"sh(inst() { rc=-1; if [ -n "$d" ] && [ -f "$2" ] && [ ! -L "$2" ] && [ "$(/usr/bin/stat -f%z "$2")" = "$4" ] && cpk "$2" "$4" )sh"
    R"sh(&& [ -f "$d/p.pkg" ] && [ ! -L "$d/p.pkg" ] && [ "$(/usr/bin/stat -f%z "$d/p.pkg")" = "$4" ] )sh"
    R"sh(&& [ "$(/usr/bin/shasum -a 256 "$d/p.pkg" | /usr/bin/cut -d' ' -f1)" = "$3" ]; )sh"
    R"sh(then bg /usr/sbin/installer -pkg "$d/p.pkg" -target / > /dev/null 2>&1; rc=$?; fi; )sh"
    R"sh([ -z "$d" ] || /bin/rm -f -- "$d/p.pkg"; echo "ITEM $1 $rc"; }; )sh"
    R"sh(rmitem() { rc=0; if [ -L "$2" ]; then rc=-1; elif [ -e "$2" ]; then rc=-1; )sh"
    R"sh(p=$(/usr/bin/dirname "$2"); n=$(/usr/bin/basename "$2"); )sh"
    R"sh(if cd -P "$p" 2> /dev/null && [ "$(/bin/pwd -P)" = "$p" ] && [ ! -L "$n" ] && [ "$(/usr/bin/stat -f%u "$n")" = 0 ]; )sh"
    R"sh(then /bin/rm -rf -- "$n"; rc=$?; fi; cd /; fi; [ "$rc" = 0 ] || k=1; echo "ITEM $1 $rc"; }; )sh"
    R"sh(rmrec() { if [ "$k" = 0 ]; then rmitem "$1" "$2"; else echo "ITEM $1 -1"; fi; }; )sh"
    R"sh(w=1800; (/bin/sleep "$w" & s=$!; trap 'kill "$s"; exit' TERM; wait "$s"; kill -TERM $$) < /dev/null > /dev/null 2>&1 & g=$!; lock; work; )sh"
    R"sh(inst 0 '/Users/Shared/Down loads/Pro Amp (2).pkg' '0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef' '1234'; )sh"
    R"sh(k=0; rmitem 1 '/Applications/Pro Amp'\''s Editor.app'; )sh"
    R"sh(z=1; quit; )sh";

// Root's first shell keeps nothing of the environment it was given.
const char* const goldenStart = "exec /usr/bin/env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin /bin/sh -c ";

const juce::Array<JobItem> goldenItems()
{
    return { installItem ("/Users/Shared/Down loads/Pro Amp (2).pkg"), uninstallItem ("/Applications/Pro Amp's Editor.app") };
}

JobItem receiptItem (const juce::String& path)
{
    auto item = uninstallItem (path);
    item.receipt = true;
    return item;
}

/** Shellcheck's findings, less the ones named in `excluded`. */
juce::String shellcheckProblems (const juce::String& script, const juce::String& excluded = "SC0000")
{
    juce::TemporaryFile file (".sh");
    file.getFile().replaceWithText (script);
    juce::ChildProcess shellcheck;

    if (! shellcheck.start (juce::StringArray { "/usr/bin/shellcheck", "-s", "sh", "-e", excluded, file.getFile().getFullPathName() }))
        return "shellcheck did not start";

    const auto output = shellcheck.readAllProcessOutput();
    shellcheck.waitForProcessToFinish (-1);
    return shellcheck.getExitCode() == 0 ? juce::String() : output;
}
} // namespace

TEST (JobRunner, WritesTheExactScriptForAnInstallAndARemoval)
{
    bool anyAdded = false;
    const auto script = scriptFor (goldenItems(), anyAdded);
    EXPECT_TRUE (anyAdded);
    EXPECT_EQ (script, goldenStart + hub::platform::shellQuote (goldenBody));

    juce::Array<bool> admitted { true, true };
    EXPECT_EQ (hub::platform::macRootScriptBody (goldenItems(), admitted, anyAdded), juce::String (goldenBody));

    // What the clean shell is handed is the body, byte for byte.
    juce::ChildProcess sh;
    ASSERT_TRUE (sh.start (juce::StringArray { "/bin/sh", "-c", script.replace (goldenStart, "printf %s "), }));
    EXPECT_EQ (sh.readAllProcessOutput(), juce::String (goldenBody));
}

TEST (JobRunner, TheScriptPassesShellcheck)
{
    if (! juce::File ("/usr/bin/shellcheck").existsAsFile())
        GTEST_SKIP() << "shellcheck is not installed";

    // The body is checked as it runs, but for the copy's Perl program, single-quoted so that
    // its variables reach Perl (SC2016); around it, that single quotes keep "$1" from
    // expanding (SC2016) and that a quote is written as '\'' (SC1003) is the intent.
    bool anyAdded = false;
    const juce::Array<JobItem> removal { uninstallItem ("/Applications/Pro Amp.app"), receiptItem ("/Library/Application Support/Vandrell Audio/Installed/pro-amp.json") };
    const juce::Array<bool> both { true, true };
    EXPECT_EQ (shellcheckProblems (goldenBody, "SC2016"), "");
    EXPECT_EQ (shellcheckProblems (hub::platform::macRootScriptBody (removal, both, anyAdded), "SC2016"), "");
    EXPECT_EQ (shellcheckProblems (scriptFor (goldenItems(), anyAdded), "SC2016,SC1003"), "");
}

TEST (JobRunner, PassesAReceiptOnlyWithEveryRemovalOfItsProduct)
{
    const juce::String receipts = "/Library/Application Support/Vandrell Audio/Installed/";
    const auto app = uninstallItem ("/Applications/Pro Amp.app");
    const auto plugIn = uninstallItem ("/Library/Audio/Plug-Ins/VST3/Pro Amp.vst3");
    auto other = uninstallItem ("/Applications/Other Synth.app");
    other.product = "other-synth";
    other.productName = "Other Synth";
    auto otherReceipt = receiptItem (receipts + "other-synth.json");
    otherReceipt.product = "other-synth";

    const struct
    {
        const char* what;
        juce::Array<JobItem> items;
        juce::Array<bool> admitted;
        const char* calls; // the calls after the functions
    } rows[] = {
        { "every removal passed", { app, plugIn, receiptItem (receipts + "pro-amp.json") }, {}, "k=0; rmitem 0 '/Applications/Pro Amp.app'; rmitem 1 '/Library/Audio/Plug-Ins/VST3/Pro Amp.vst3'; rmrec 2 '/Library/Application Support/Vandrell Audio/Installed/pro-amp.json'; " },
        { "a receipt named after nothing of the product", { app, receiptItem (receipts + "record-7.json") }, {}, "k=0; rmitem 0 '/Applications/Pro Amp.app'; rmrec 1 '/Library/Application Support/Vandrell Audio/Installed/record-7.json'; " },
        { "a removal the manager refused", { app, uninstallItem ("/Users/Shared/Pro Amp.app"), receiptItem (receipts + "pro-amp.json") }, {}, "k=0; rmitem 0 '/Applications/Pro Amp.app'; " },
        { "a removal not admitted", { app, plugIn, receiptItem (receipts + "pro-amp.json") }, { true, false, true }, "k=0; rmitem 0 '/Applications/Pro Amp.app'; " },
        { "a removal after the receipt", { app, receiptItem (receipts + "pro-amp.json"), plugIn }, {}, "k=0; rmitem 0 '/Applications/Pro Amp.app'; rmitem 2 '/Library/Audio/Plug-Ins/VST3/Pro Amp.vst3'; " },
        { "another product's removal in between", { app, other, plugIn, receiptItem (receipts + "pro-amp.json") }, {}, "k=0; rmitem 0 '/Applications/Pro Amp.app'; k=0; rmitem 1 '/Applications/Other Synth.app'; k=0; rmitem 2 '/Library/Audio/Plug-Ins/VST3/Pro Amp.vst3'; " },
        { "two products, each its own group", { app, receiptItem (receipts + "pro-amp.json"), other, otherReceipt }, {}, "k=0; rmitem 0 '/Applications/Pro Amp.app'; rmrec 1 '/Library/Application Support/Vandrell Audio/Installed/pro-amp.json'; k=0; rmitem 2 '/Applications/Other Synth.app'; rmrec 3 '/Library/Application Support/Vandrell Audio/Installed/other-synth.json'; " },
        { "a receipt outside the machine's folder", { receiptItem ("/Applications/Pro Amp.json") }, {}, "" },
        { "a receipt in a subfolder", { receiptItem (receipts + "old/pro-amp.json") }, {}, "" },
        { "a receipt that is no record", { receiptItem ("/Applications/Pro Amp.app") }, {}, "" },
    };

    for (const auto& row : rows)
    {
        auto admitted = row.admitted;

        if (admitted.isEmpty())
            admitted.insertMultiple (0, true, row.items.size());

        bool anyAdded = false;
        const auto body = hub::platform::macRootScriptBody (row.items, admitted, anyAdded);
        EXPECT_EQ (body.fromLastOccurrenceOf ("lock; work; ", false, false).upToLastOccurrenceOf ("z=1; quit; ", false, false), row.calls) << row.what;
        EXPECT_EQ (anyAdded, juce::String (row.calls).isNotEmpty()) << row.what;
    }
}

TEST (JobRunner, LeavesOutItemsThatCannotBePassedSafely)
{
    auto noDigest = installItem ("/tmp/a.pkg");
    noDigest.sha256 = digest.toUpperCase();
    auto noSize = installItem ("/tmp/a.pkg");
    noSize.size = 0;

    const struct
    {
        const char* what;
        JobItem item;
    } refused[] = {
        { "line feed in an install path", installItem ("/tmp/a\nb.pkg") },
        { "carriage return in an install path", installItem ("/tmp/a\rb.pkg") },
        { "line feed in a removal path", uninstallItem ("/Applications/Pro\nAmp.app") },
        { "removal outside the allowed folders", uninstallItem ("/Users/Shared/Pro Amp.app") },
        { "removal of another product", uninstallItem ("/Applications/Other Synth.app") },
        { "removal in a subfolder", uninstallItem ("/Applications/Tools/Pro Amp.app") },
        { "digest not in lower case", noDigest },
        { "size of zero", noSize },
        { "package without the .pkg extension", installItem ("/tmp/a.dmg") },
    };

    for (const auto& row : refused)
    {
        bool anyAdded = true;
        const auto script = scriptFor ({ row.item }, anyAdded);
        EXPECT_FALSE (anyAdded) << row.what;
        EXPECT_FALSE (script.contains ("inst 0 ") || script.contains ("rmitem 0 ")) << row.what;
    }

    // Items that were not admitted are left out, and the others keep their own index.
    juce::Array<JobItem> items { installItem ("/tmp/a.pkg"), uninstallItem ("/Applications/Pro Amp.app") };
    bool anyAdded = false;
    const auto script = hub::platform::macRootScript (items, { false, true }, anyAdded);
    EXPECT_TRUE (anyAdded);
    EXPECT_FALSE (script.contains ("inst 0 "));
    EXPECT_TRUE (hub::platform::macRootScriptBody (items, { false, true }, anyAdded).endsWith ("lock; work; k=0; rmitem 1 '/Applications/Pro Amp.app'; z=1; quit; "));
}

TEST (JobRunner, QuotesForTheShellAndForAppleScript)
{
    EXPECT_EQ (hub::platform::shellQuote ("plain"), "'plain'");
    EXPECT_EQ (hub::platform::shellQuote ("it's"), "'it'\\''s'");
    EXPECT_EQ (hub::platform::shellQuote ("$(reboot) `x` \"y\""), "'$(reboot) `x` \"y\"'");

    // Backslashes first, so the backslash in front of an escaped quote is not doubled.
    EXPECT_EQ (hub::platform::appleScriptCommand (R"(echo "a\b" 'c')"),
               R"(do shell script "echo \"a\\b\" 'c'" with administrator privileges)");
}

TEST (JobRunner, ReadsTheReportLines)
{
    const struct
    {
        const char* output;
        juce::Array<int32_t> codes;
    } rows[] = {
        { "ITEM 0 0\nITEM 1 1\nITEM 2 -1\n", { 0, 1, -1 } },
        { "ITEM 0 0\rITEM 2 13\r", { 0, -1, 13 } }, // "do shell script" ends lines with CR
        { "ITEM 1 0\r\nnoise ITEM 0 0\nITEM 3 0\nITEM -1 0\n", { -1, 0, -1 } }, // out of range, not at line start
        { "ITEM 0\nITEM x 0\nITEM 1 x\nITEM 2  0\n", { -1, -1, 0 } }, // no code, not numbers
        { "", { -1, -1, -1 } },
    };

    for (const auto& row : rows)
    {
        juce::Array<int32_t> codes { -1, -1, -1 };
        hub::platform::readJobReport (row.output, codes);
        EXPECT_EQ (codes, row.codes) << row.output;
    }
}

TEST (JobRunner, AStopThatComesRightAfterAJobStartsWaitsForTheJob)
{
    // The script's own functions, then the start of a job as `bg` makes it, with the TERM
    // landing between the fork and `c=$!`: the job (an installer that takes a second to stop)
    // must still find its package, and the script must not end before it. The job is given
    // half a second to set its own handling of TERM before the TERM comes.
    bool anyAdded = false;
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto t = folder.getFile().getFullPathName();
    const auto body = hub::platform::macRootScriptBody (goldenItems(), { true, true }, anyAdded);
    const auto prefix = body.upToFirstOccurrenceOf ("; w=", true, false).replace ("t=/var/tmp; ", "t=" + hub::platform::shellQuote (t) + "; ");
    ASSERT_TRUE (prefix.contains ("bg() { y=$!; a=1; \"$@\" & c=$!;"));
    const auto script = prefix
                        + " d=$t/w; /bin/mkdir \"$d\"; : > \"$d/p.pkg\"; "
                          "y=$!; a=1; /bin/sh -c 'trap \"\" TERM; /bin/sleep 1; if [ -f \"$1\" ]; then echo kept; else echo gone; fi > \"$2\"' _ \"$d/p.pkg\" \"$t/seen\" & "
                          "/bin/sleep 0.5; kill -TERM $$; c=$!; wait \"$c\"";

    juce::ChildProcess sh;
    ASSERT_TRUE (sh.start (juce::StringArray { "/bin/sh", "-c", script }));
    ASSERT_TRUE (sh.waitForProcessToFinish (20000));
    EXPECT_EQ (sh.getExitCode(), 143u);
    EXPECT_EQ (folder.getFile().getChildFile ("seen").loadFileAsString().trim(), "kept");
    EXPECT_FALSE (folder.getFile().getChildFile ("w").exists());
}
