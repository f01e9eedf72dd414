/*
 * Checks the text a user can hand to support: that it holds the facts needed and that addresses,
 * session tokens and sign-in codes are masked in it. A prepared Hub and a set of facts go into
 * supportReport, whose result is searched for expected fragments and for the planted secrets. The
 * masking is also tested alone through withoutSecrets and maskedEmail, then saving to disk and the
 * short details of a single failure. The secrets are shared constants, so what is planted and what
 * is searched for cannot drift apart.
 */
#include "config/Config.h"
#include "hub/SupportReport.h"
#include "hub/Texts.h"
#include "tests/support/FullDisk.h"
#include "tests/support/PipelineFixture.h"

#include <gtest/gtest.h>

using hub::Task;
using vandrell::test::FullDisk;
using vandrell::test::PipelineFixture;

namespace
{
// Built from the configured prefix, so the masking can recognise it as a session token. The tests
// also search for the part after the prefix alone, which catches a token that was only partly
// removed.
const juce::String token = juce::String (hub::config::sessionTokenPrefix) + "Zq8fT1cC6fDg4eXd";
const juce::String code = "482913";
const juce::String email = "jane.doe@studio-example.com";

/** A Hub with one product of each kind a report tells apart, and secrets planted wherever
    a careless report would pick them up. */
struct Reported
{
    Reported()
    {
        auto& installed = f.addProduct ("verb", "Verb", "2.0.0");
        // The receipt says 1.4.0 while the product offers 2.0.0, so the report has to show two
        // different versions.
        hub::Receipt receipt;
        receipt.product = "verb";
        receipt.version = "1.4.0";
        receipt.file = juce::File ("/Library/Application Support/Vandrell Audio/Receipts/verb.json");
        installed.receipt = receipt;

        f.addProduct ("synth", "Synth", "3.1.0");
        auto task = f.verifiedTask ("synth", "3.1.0");
        task.state = Task::failed;
        task.message = "The download was interrupted. Check the internet connection and try again.";
        f.hub.tasks["synth"] = task;

        auto& soon = f.addProduct ("drums", "Drums");
        // Without a release there is no version to offer, and the report must say "coming soon"
        // instead.
        soon.release.reset();
        soon.status = hub::Product::Status::comingSoon;

        f.hub.phase = hub::Hub::Phase::signedIn;
        f.hub.account.email = email;
        f.hub.settings.lastEmail = email;
        f.hub.api.setSession (token);
        // Unit tests reach no server: this call fails at once and is remembered.
        f.hub.api.get ("catalog");

        // JUCE counts months from 0, so this is 3 January 2027, 09:30 local time.
        facts.time = juce::Time (2027, 0, 3, 9, 30);
        facts.system = "macOS 14.2";
        facts.folders.set ("Downloads", f.hub.settings.installersFolder().getFullPathName());
        for (int i = 0; i < 600; ++i)
            facts.log << "line " << i << "\n";
        // The same secrets in three surroundings: as values in a link, after an authorization
        // scheme and inside a sentence. They come last so that they fall within the part of the
        // log that is kept.
        facts.log << "Link: vandrell://sign-in?email=" << email << "&code=" << code << "\n"
                  << "Authorization: Bearer " << token << "\n"
                  << "! Your code " << code << " was mailed to " << email << "\n";
    }

    PipelineFixture f;
    hub::ReportFacts facts;
};
} // namespace

TEST (SupportReport, HoldsWhatSupportNeedsAndNoSecret)
{
    Reported r;
    const auto report = hub::supportReport (r.f.hub, r.facts);

    // Pieces are searched for as well as whole values, since a mask that left the name before the
    // @ or the token's tail would still give the secret away.
    for (const auto& secret : { token, code, email, juce::String ("jane.doe"), juce::String ("Zq8fT1cC6fDg4eXd") })
        EXPECT_FALSE (report.contains (secret)) << secret << "\n" << report;

    // These are fragments, not whole lines. The free space differs from one machine to the next,
    // so the text before and after that number is looked for separately. The bytes e2 80 a6 are
    // the UTF-8 form of the ellipsis that replaces masked text.
    const juce::StringArray expected {
        "Version: " + juce::String (hub::config::version),
        "System: macOS 14.2",
        "Signed in as j" + juce::String::fromUTF8 ("\xe2\x80\xa6") + "@studio-example.com",
        "Downloads: " + r.f.hub.settings.installersFolder().getFullPathName() + " (",
        "bytes free)",
        "\"launch_at_login\"",
        "\"last_email\": \"j" + juce::String::fromUTF8 ("\xe2\x80\xa6") + "@studio-example.com\"",
        "verb (Verb): installed 1.4.0 (receipt /Library/Application Support/Vandrell Audio/Receipts/verb.json), offered 2.0.0",
        "synth (Synth): not installed, offered 3.1.0; task: install, failed, version 3.1.0: The download was interrupted.",
        "drums (Drums): not installed, coming soon",
        "catalog: network",
        "line 599",
        "Your code ###### was mailed to j" + juce::String::fromUTF8 ("\xe2\x80\xa6") + "@studio-example.com",
        "Bearer " + juce::String (hub::config::sessionTokenPrefix) + juce::String::fromUTF8 ("\xe2\x80\xa6\n"),
    };
    for (const auto& line : expected)
        EXPECT_TRUE (report.contains (line)) << line << "\n" << report;

    // The last 500 lines of the log, not more.
    EXPECT_FALSE (report.contains ("line 102\n")) << report;
    // The 600 numbered lines and the three after them make 603, so the last 500 begin with number
    // 103.
    EXPECT_TRUE (report.contains ("line 103\n")) << report;
}

TEST (SupportReport, MasksAddressesTokensAndCodesWherePlanted)
{
    const auto e = juce::String::fromUTF8 ("\xe2\x80\xa6");
    const auto t = juce::String (hub::config::sessionTokenPrefix);
    // An address keeps its first character, which may be two bytes long, and its domain;
    // punctuation before it stays, and a domain without a dot does not count. Exactly six digits
    // make a code, while five or seven stay. A token needs text after its prefix and no letter
    // directly before it, except where that letter belongs to an escape such as %20.
    const struct
    {
        // Raw UTF-8, decoded in the loop below. Some literals are split before a "d" because a hex
        // escape takes in every hex digit that follows it.
        const char* text;
        juce::String expected;
    } cases[] = {
        { "a@b.example", "a" + e + "@b.example" },
        { "mail x.y+z@mail.example.org now", "mail x" + e + "@mail.example.org now" },
        { "code 123456.", "code ######." },
        { "1234567 and 12345 stay", "1234567 and 12345 stay" },
        { "t=vas_abc-DEF.123 end", "t=" + t + e + " end" },
        { "novas_abc stays", "novas_abc stays" },
        { "vas_ alone", "vas_ alone" },
        { "link?email=jane.doe%40studio.example&x", "link?email=j" + e + "%40studio.example&x" },
        { "\xc5\x82ukasz.nowak@wp.pl", juce::String::fromUTF8 ("\xc5\x82") + e + "@wp.pl" },
        { "._jane@x.example, @y.example, a@b", "._j" + e + "@x.example, @y.example, a@b" },
        { "two a@b.example,c@d.example", "two a" + e + "@b.example,c" + e + "@d.example" },
        { "jan@\xc5\x82\xc3\xb3" "d\xc5\xba.pl", "j" + e + juce::String::fromUTF8 ("@\xc5\x82\xc3\xb3" "d\xc5\xba.pl") },
        { "auth=Bearer%20vas_Old9f8e7d end", "auth=Bearer%20" + t + e + " end" },
    };
    // The rows spell the token prefix as vas_; it is exchanged for the configured one before
    // masking.
    for (const auto& c : cases)
        EXPECT_EQ (hub::withoutSecrets (juce::String::fromUTF8 (c.text).replace ("vas_", t), {}), c.expected) << c.text;

    // A known token goes whole even where no pattern finds it, six digits in it or not.
    const auto known = t + "Zq8x123456mK5pLw";
    // The x before the prefix hides the token from the pattern, so only the list of known secrets
    // can catch it. If its six digits were masked first, the known text would no longer match and
    // the rest would stay readable.
    EXPECT_EQ (hub::withoutSecrets ("token:x" + known, { known }), "token:x" + t + e);

    // A known address goes in any case and escaped as a link carries it.
    for (const auto* planted : { "JANE.DOE@STUDIO-EXAMPLE.COM", "jane.doe%40studio-example.com" })
        EXPECT_FALSE (hub::withoutSecrets (juce::String ("?email=") + planted, { email }).containsIgnoreCase ("jane.doe")) << planted;

    EXPECT_EQ (hub::maskedEmail ("jane@example.com"), "j" + e + "@example.com");
    // Text that is not an address is replaced whole, so nothing of it shows.
    EXPECT_EQ (hub::maskedEmail ("no address"), e);
}

TEST (SupportReport, LinesOfAnyLengthAreMaskedAndCut)
{
    // Any web page can open a link of tens of thousands of characters, and the log keeps it.
    Reported r;
    const auto letters = juce::String::repeatedString ("a", 60000);
    // Long runs stand after a link, inside a token, before an address and as 20000 escaped @
    // signs, 80000 characters in all for the last. Masking has to cope with each of them before
    // the line is cut.
    r.facts.log << "Link: vandrell://open/" << letters << "\n"
                << "t=" << token << letters << "\n"
                << letters << "." << email << "\n"
                << juce::String::repeatedString ("a%40", 20000) << "b.example\n";

    const auto report = hub::supportReport (r.f.hub, r.facts);

    EXPECT_TRUE (report.contains ("Link: vandrell://open/aaaa")) << report.getLastCharacters (2000);
    // The newline right after the ellipsis shows that all 60000 letters went as part of the token.
    EXPECT_TRUE (report.contains ("t=" + juce::String (hub::config::sessionTokenPrefix) + juce::String::fromUTF8 ("\xe2\x80\xa6\n")));
    EXPECT_FALSE (report.contains ("Zq8fT1cC6fDg4eXd"));
    EXPECT_FALSE (report.contains ("jane.doe"));
    // The length before the cut: 6 characters for the label, 16 for the start of the link and
    // 60000 letters.
    EXPECT_TRUE (report.contains ("(60022 characters)"));

    juce::StringArray lines;
    lines.addLines (report);
    // The 30 characters of allowance leave room for the note that gives the original length.
    for (const auto& line : lines)
        EXPECT_LE (line.length(), hub::reportLineCharacters + 30) << line.substring (0, 80);
}

TEST (SupportReport, SavesWhereTheUserChoseAndSaysWhenItCannot)
{
    Reported r;
    const auto target = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("report.txt");
    ASSERT_TRUE (hub::saveSupportReport (r.f.hub, target));
    EXPECT_TRUE (target.loadFileAsString().startsWith ("Vandrell Audio Manager support report"));
    EXPECT_FALSE (target.loadFileAsString().contains (token));

    // A file stands where its folder should be.
    EXPECT_FALSE (hub::saveSupportReport (r.f.hub, target.getChildFile ("report.txt")));

    // The disk fills during the write (a limit on file size stands in for it): a cut report
    // is not announced as saved, and the whole one saved before stays.
    const auto before = target.loadFileAsString();
    {
        // Lives for this one save only, so the checks around it run without the limit.
        FullDisk full (300);
        EXPECT_FALSE (hub::saveSupportReport (r.f.hub, target));
    }
    // A save that wrote straight over the target would have lost the earlier report when the write
    // stopped.
    EXPECT_EQ (target.loadFileAsString(), before);
}

TEST (SupportReport, CopiedDetailsNameWhatFailedInTheInterfaceLanguage)
{
    PipelineFixture f;
    auto& p = f.addProduct ("synth", "Synth", "3.1.0");
    auto task = f.verifiedTask ("synth", "3.1.0");
    task.state = Task::failed;
    task.message = "The installer stopped with an error (code 3).";
    task.errorCode = "3";
    // The task keeps seconds while JUCE counts milliseconds, hence the division.
    task.failedAt = juce::Time (2027, 0, 3, 9, 30).toMilliseconds() / 1000;

    const auto english = hub::failureDetails (p, task);
    // The time is compared only up to the T, so the test fixes the date but not how the hour is
    // written.
    for (const auto* line : { "Product: Synth (synth)", "Version: 3.1.0", "What failed: Install", "Message: The installer stopped with an error (code 3).", "Time: 2027-01-03T", "Error code: 3" })
        EXPECT_TRUE (english.contains (line)) << line << "\n" << english;

    hub::setLanguage ("pl");
    const auto polish = hub::failureDetails (p, task);
    // The language is not tied to this fixture, so it is set back before anything else runs; later
    // tests compare English messages.
    hub::setLanguage ("en");
    EXPECT_TRUE (polish.contains (juce::String::fromUTF8 ("Co si\xc4\x99 nie uda\xc5\x82o: Zainstaluj"))) << polish;
    EXPECT_TRUE (polish.contains (juce::String::fromUTF8 ("Kod b\xc5\x82\xc4\x99" "du: 3"))) << polish;
}
