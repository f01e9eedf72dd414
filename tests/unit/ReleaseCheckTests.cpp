/*
 * Checks Ed25519 signatures on releases, the exact text they cover, the choice of key by id,
 * base64url decoding and the rule for which version may go over another. Signing is done here with
 * OpenSSL and tied to the published RFC 8032 vectors, so the code under test is measured against
 * something other than itself. The release tests fill a Release, sign its message and ask whether
 * its facts verify. A signature covers the fields as they stood when signedWith ran, so later
 * changes leave it stale on purpose.
 */
#include "config/Config.h"
#include "platform/ReleaseCheck.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>
#include <memory>

using namespace hub::security;

namespace
{
// Empty text gives an empty block, which is how the message of TEST 1 is written.
juce::MemoryBlock fromHex (const char* hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    return block;
}

// The pointer belongs to the block and lasts only as long as it does. Passing a temporary block is
// fine within one call expression, but the pointer must not be stored from one.
const uint8_t* bytesOf (const juce::MemoryBlock& block)
{
    return static_cast<const uint8_t*> (block.getData());
}

// Standard base64 with the two URL characters swapped in and the padding cut, the one form
// decodeBase64Url takes. The bytes fb ff bf become "+/+/" and then "-_-_"; a 64-byte signature
// comes to 86 characters once its two "=" are gone.
juce::String toBase64Url (const void* data, size_t size)
{
    return juce::Base64::toBase64 (data, size).replaceCharacter ('+', '-').replaceCharacter ('/', '_').trimCharactersAtEnd ("=");
}

// Lets unique_ptr release an OpenSSL key. It isn't called for a null pointer, so a key that failed
// to load can be held and tested like any other.
struct KeyFree
{
    void operator() (EVP_PKEY* key) const { EVP_PKEY_free (key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Reads the key from the source tree, so the tests need that tree at the path fixed when they were
// built. A missing or unreadable file gives a null key.
Key developmentKey()
{
    const juce::File pem (VANDRELL_SOURCE_DIR "/server/dev-release-key.DEVELOPMENT-ONLY.pem");
    const auto text = pem.loadFileAsString();
    // The BIO reads the text in place without copying it, so the text has to outlive it. Declaring
    // the text first ensures that.
    std::unique_ptr<BIO, decltype (&BIO_free)> bio (BIO_new_mem_buf (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()), BIO_free);
    return Key (PEM_read_bio_PrivateKey (bio.get(), nullptr, nullptr, nullptr));
}

// The secret keys in the RFC are 32-byte seeds, from which OpenSSL derives the public half.
// Another length gives a null key.
Key keyFromSeed (const juce::MemoryBlock& seed)
{
    return Key (EVP_PKEY_new_raw_private_key (EVP_PKEY_ED25519, nullptr, bytesOf (seed), seed.getSize()));
}

// Makes a plain 64-byte Ed25519 signature in one call, without going through the code under test.
juce::MemoryBlock signRaw (EVP_PKEY* key, const void* message, size_t size)
{
    std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> context (EVP_MD_CTX_new(), EVP_MD_CTX_free);
    juce::MemoryBlock signature (64);
    // Goes in as the room in the buffer and comes out as the number of bytes written.
    size_t length = signature.getSize();

    // The steps stop at the first that fails, so a null key never reaches OpenSSL. No digest is
    // named because Ed25519 does its own hashing and OpenSSL wants null there. An empty message
    // may come as a null pointer, which is replaced by a valid one with size 0.
    const bool ok = key != nullptr
                    && EVP_DigestSignInit (context.get(), nullptr, nullptr, nullptr, key) == 1
                    && EVP_DigestSign (context.get(),
                                       static_cast<unsigned char*> (signature.getData()),
                                       &length,
                                       static_cast<const unsigned char*> (message != nullptr ? message : ""),
                                       size)
                           == 1;
    // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. After
    // a failure the block's contents mean nothing, but the test is already marked as failed.
    EXPECT_TRUE (ok);
    return signature;
}

// Signs the UTF-8 bytes of the text without the closing zero.
juce::MemoryBlock signRaw (EVP_PKEY* key, const juce::String& message)
{
    return signRaw (key, message.toRawUTF8(), message.getNumBytesAsUTF8());
}

/** One release with every value the signature covers. */
struct Release
{
    // These defaults make a release that is accepted once signed with the development key, so a
    // test sets only the field it is about.
    juce::String product = "synth-one";
    juce::String platform = "mac";
    juce::String version = "1.2.0";
    juce::String sha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    int64_t size = 123456789;
    juce::String signature;
    // Chooses the key and isn't part of the message, so changing it leaves the signed text as it
    // was.
    int32_t kid = 1;

    // Comes from the function under test, so signer and checker agree by construction. What the
    // text really looks like is pinned separately by releaseTextIsExact.
    juce::String message() const { return releaseMessage (product, platform, version, sha256, size); }

    // Filled by position, so the order here must follow the members of ReleaseFacts. Two texts
    // swapped by mistake would still compile.
    ReleaseFacts facts() const { return { product, platform, version, sha256, size, signature, kid }; }

    // Signs the values as they are now, so set the fields first. It returns the release itself so
    // that verifies can follow in the same expression.
    Release& signedWith (EVP_PKEY* key)
    {
        const auto raw = signRaw (key, message());
        signature = toBase64Url (raw.getData(), raw.getSize());
        return *this;
    }

    // The count can be smaller than the table, which lets a test hide the later entries without
    // building another table.
    bool verifies (const hub::config::ReleaseKey* keys = hub::config::releaseKeys, int count = hub::config::releaseKeyCount) const
    {
        return verifyReleaseSignature (keys, count, facts());
    }
};

// All fields but the name are hex text and pass through fromHex before use.
struct Vector
{
    const char* name;
    const char* secretKey;
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032, section 7.1: TEST 1, 2, 3 and 1024.
const Vector rfc8032Vectors[4] {
    { "TEST 1",
      "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
      "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a",
      "",
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b" },
    { "TEST 2",
      "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
      "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c",
      "72",
      "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00" },
    { "TEST 3",
      "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
      "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025",
      "af82",
      "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a" },
    { "TEST 1024",
      "f5e5767cf153319517630f226876b86c8160cc583bc013744c6bf255f5cc0ee5",
      "278117fc144c72340f67d0f2316e8386ceffbf2b2428c9c51fef7c597f1d426e",
      "08b8b2b733424243760fe426a4b54908632110a66c2f6591eabd3345e3e4eb98fa6e264bf09efe12ee50f8f54e9f77b1"
      "e355f6c50544e23fb1433ddf73be84d879de7c0046dc4996d9e773f4bc9efe5738829adb26c81b37c93a1b270b20329d"
      "658675fc6ea534e0810a4432826bf58c941efb65d57a338bbd2e26640f89ffbc1a858efcb8550ee3a5e1998bd177e93a"
      "7363c344fe6b199ee5d02e82d522c4feba15452f80288a821a579116ec6dad2b3b310da903401aa62100ab5d1a36553e"
      "06203b33890cc9b832f79ef80560ccb9a39ce767967ed628c6ad573cb116dbefefd75499da96bd68a8a97b928a8bbc10"
      "3b6621fcde2beca1231d206be6cd9ec7aff6f6c94fcd7204ed3455c68c83f4a41da4af2b74ef5c53f1d8ac70bdcb7ed1"
      "85ce81bd84359d44254d95629e9855a94a7c1958d1f8ada5d0532ed8a5aa3fb2d17ba70eb6248e594e1a2297acbbb39d"
      "502f1a8c6eb6f1ce22b3de1a1f40cc24554119a831a9aad6079cad88425de6bde1a9187ebb6092cf67bf2b13fd65f270"
      "88d78b7e883c8759d2c4f5c65adb7553878ad575f9fad878e80a0c9ba63bcbcc2732e69485bbc9c90bfbd62481d9089b"
      "eccf80cfe2df16a2cf65bd92dd597b0707e0917af48bbb75fed413d238f5555a7a569d80c3414a8d0859dc65a46128ba"
      "b27af87a71314f318c782b23ebfe808b82b0ce26401d2e22f04d83d1255dc51addd3b75a2b1ae0784504df543af8969b"
      "e3ea7082ff7fc9888c144da2af58429ec96031dbcad3dad9af0dcbaaaf268cb8fcffead94f3c7ca495e056a9b47acdb7"
      "51fb73e666c6c655ade8297297d07ad1ba5e43f1bca32301651339e22904cc8c42f58c30c04aafdb038dda0847dd988d"
      "cda6f3bfd15c4b4c4525004aa06eeff8ca61783aacec57fb3d1f92b0fe2fd1a85f6724517b65e614ad6808d6f6ee34df"
      "f7310fdc82aebfd904b01e1dc54b2927094b2db68d6f903b68401adebf5a7e08d78ff4ef5d63653a65040cf9bfd4aca7"
      "984a74d37145986780fc0b16ac451649de6188a7dbdf191f64b5fc5e2ab47b57f7f7276cd419c17a3ca8e1b939ae49e4"
      "88acba6b965610b5480109c8b17b80e1b7b750dfc7598d5d5011fd2dcc5600a32ef5b52a1ecc820e308aa342721aac09"
      "43bf6686b64b2579376504ccc493d97e6aed3fb0f9cd71a43dd497f01f17c0e2cb3797aa2a2f256656168e6c496afc5f"
      "b93246f6b1116398a346f1a641f3b041e989f7914f90cc2c7fff357876e506b50d334ba77c225bc307ba537152f3f161"
      "0e4eafe595f6d9d90d11faa933a15ef1369546868a7f3a45a96768d40fd9d03412c091c6315cf4fde7cb68606937380d"
      "b2eaaa707b4c4185c32eddcdd306705e4dc1ffc872eeee475a64dfac86aba41c0618983f8741c5ef68d3a101e8a3b8ca"
      "c60c905c15fc910840b94c00a0b9d0",
      "0aab4c900501b3e24d7cdf4663326a3a87df5e4843b2cbdb67cbf6e460fec350aa5371b1508f9f4528ecea23c436d94b5e8fcd4f681e30a6ac00a9704a188a03" },
};
} // namespace

TEST (ReleaseCheck, rfc8032Vectors)
{
    for (const auto& v : rfc8032Vectors)
    {
        const auto publicKey = fromHex (v.publicKey);
        const auto message = fromHex (v.message);
        auto signature = fromHex (v.signature);

        EXPECT_TRUE (checkEd25519 (bytesOf (publicKey), message.getData(), message.getSize(), bytesOf (signature))) << v.name;

        // One flipped bit in the first half of the signature is enough to make it fail.
        signature[10] = char (signature[10] ^ 1);
        EXPECT_FALSE (checkEd25519 (bytesOf (publicKey), message.getData(), message.getSize(), bytesOf (signature))) << v.name;

        // The secret key reproduces the published signature, so the test's own signing agrees too.
        EXPECT_EQ (juce::String::toHexString (signRaw (keyFromSeed (fromHex (v.secretKey)).get(), message.getData(), message.getSize()).getData(), 64, 0),
                   juce::String (v.signature))
            << v.name;
    }
}

// Signatures are made over these exact bytes, so a change in order, separator or letter case would
// turn down releases signed before it. The digest is put in lower case, ABCDEF to abcdef, and no
// newline follows the size.
TEST (ReleaseCheck, releaseTextIsExact)
{
    EXPECT_EQ (releaseMessage ("synth-one", "mac", "1.2.0", "ABCDEF", 42), "vandrell-release\n1\nsynth-one\nmac\n1.2.0\nabcdef\n42");
}

// Starts from one sound release and spoils a single value at a time. The spoiled copies keep the
// old signature; the next test signs unacceptable values afresh.
TEST (ReleaseCheck, developmentKeySignatureAndEveryChangedValue)
{
    const auto key = developmentKey();
    ASSERT_NE (key, nullptr);

    Release good;
    good.signedWith (key.get());
    // Must hold before going on: if the untouched release failed, the refusals below would show
    // nothing.
    ASSERT_TRUE (good.verifies());
    EXPECT_EQ (releaseDecision (good.facts()), ReleaseDecision::accepted);

    // The digest is put in lower case before it is signed or checked, so its letter case makes no
    // difference.
    auto upperDigest = good;
    upperDigest.sha256 = good.sha256.toUpperCase();
    EXPECT_TRUE (upperDigest.verifies());

    // Each value changed after signing; the signature must no longer hold.
    std::vector<std::pair<const char*, Release>> changed;
    // Changes a copy, so the cases don't build on each other and good stays intact for the checks
    // at the end.
    auto add = [&] (const char* what, auto change)
    {
        auto r = good;
        change (r);
        changed.emplace_back (what, r);
    };
    add ("product", [] (Release& r)
         { r.product = "synth-two"; });
    add ("platform", [] (Release& r)
         { r.platform = "windows"; });
    add ("version", [] (Release& r)
         { r.version = "1.2.1"; });
    // The digest begins with 9, so writing 0 there is a true change.
    add ("digest digit", [] (Release& r)
         { r.sha256 = r.sha256.replaceSection (0, 1, "0"); });
    add ("size", [] (Release& r)
         { r.size += 1; });
    add ("key id not in the table", [] (Release& r)
         { r.kid = 2; });
    add ("key id 0", [] (Release& r)
         { r.kid = 0; });
    // Picks a letter that differs from the one in place; a fixed letter might already be there and
    // change nothing.
    add ("signature character", [] (Release& r)
         { r.signature = r.signature.replaceSection (5, 1, r.signature[5] == 'A' ? "B" : "A"); });
    // The padded text stands for the same bytes, yet it is refused: a signature has one accepted
    // spelling.
    add ("padded signature", [] (Release& r)
         { r.signature += "=="; });
    add ("no signature", [] (Release& r)
         { r.signature = {}; });
    add ("bad version text", [] (Release& r)
         { r.version = "1.2 beta"; });
    add ("bad product code", [] (Release& r)
         { r.product = "Synth-One"; });
    add ("short digest", [] (Release& r)
         { r.sha256 = r.sha256.dropLastCharacters (1); });
    add ("negative size", [] (Release& r)
         { r.size = -1; });

    for (const auto& [what, release] : changed)
    {
        EXPECT_FALSE (release.verifies()) << what;
        EXPECT_EQ (releaseDecision (release.facts()), ReleaseDecision::rejected) << what;
    }

    // A null table and a count of zero both mean that there is no key, and the answer is a refusal
    // even for a sound signature.
    EXPECT_FALSE (good.verifies (nullptr, 1));
    EXPECT_FALSE (good.verifies (hub::config::releaseKeys, 0));
}

// Here the signature does match the text, so the refusals come from the values themselves: a
// platform that isn't taken and a size below zero. The windows release, signed the same way, shows
// that a platform other than the default can pass.
TEST (ReleaseCheck, signedValuesThatAreNotAcceptable)
{
    const auto key = developmentKey();

    Release otherPlatform;
    otherPlatform.platform = "linux";
    EXPECT_FALSE (otherPlatform.signedWith (key.get()).verifies());

    Release negative;
    negative.size = -5;
    EXPECT_FALSE (negative.signedWith (key.get()).verifies());

    Release windows;
    windows.platform = "windows";
    EXPECT_TRUE (windows.signedWith (key.get()).verifies());
}

TEST (ReleaseCheck, signaturesOf63And65BytesAreRefused)
{
    const auto key = developmentKey();
    Release release;
    const auto raw = signRaw (key.get(), release.message());

    // The shorter block is the sound signature without its last byte. The longer one is the whole
    // signature with a zero byte behind it, so a check that looked only at the first 64 bytes
    // would take it.
    juce::MemoryBlock shorter (raw.getData(), 63), longer (raw);
    longer.append ("\0", 1);

    release.signature = toBase64Url (shorter.getData(), shorter.getSize());
    EXPECT_FALSE (release.verifies());
    release.signature = toBase64Url (longer.getData(), longer.getSize());
    EXPECT_FALSE (release.verifies());
    // The full 64 bytes pass in the end, so it was the length that had the other two refused.
    release.signature = toBase64Url (raw.getData(), raw.getSize());
    EXPECT_TRUE (release.verifies());
}

TEST (ReleaseCheck, keyTablesChooseTheNamedKey)
{
    // Borrows the pair of TEST 2 as a second signer, distinct from the development key.
    const auto rfcKey = keyFromSeed (fromHex (rfc8032Vectors[1].secretKey));
    const auto rfcPublic = fromHex (rfc8032Vectors[1].publicKey);

    hub::config::ReleaseKey table[3] {};
    table[0] = hub::config::releaseKeys[0];
    table[1].id = 7;
    std::memcpy (table[1].publicKey, rfcPublic.getData(), 32);
    table[2] = table[1];
    table[2].id = 1; // a later entry with the same id wins over the first

    Release release;
    release.kid = 7;
    release.signedWith (rfcKey.get());
    // Two visible entries include id 7. With one, the id is unknown, and the check doesn't fall
    // back on the key that is there.
    EXPECT_TRUE (release.verifies (table, 2));
    EXPECT_FALSE (release.verifies (table, 1));

    // The id isn't in the signed text, so the earlier signature can be used again. With three
    // entries id 1 means the last one, the RFC key, and it verifies; with two it means the
    // built-in key, and it doesn't.
    release.kid = 1;
    EXPECT_TRUE (release.verifies (table, 3));
    EXPECT_FALSE (release.verifies (table, 2));

    // Signed by the key in the first entry, under the id that the third entry has taken over. The
    // refusal shows that only one entry is tried for an id.
    Release byDevelopmentKey;
    byDevelopmentKey.signedWith (developmentKey().get());
    EXPECT_FALSE (byDevelopmentKey.verifies (table, 3));
}

TEST (ReleaseCheck, aKeyOfSmallOrderAcceptsNothing)
{
    // Every encoding of a point of order 1, 2, 4 or 8, with and without the sign bit, and the
    // ones with y at or past the field's prime that mean the same points.
    const char* const smallOrder[] = {
        "0000000000000000000000000000000000000000000000000000000000000000",
        "0000000000000000000000000000000000000000000000000000000000000080",
        "0100000000000000000000000000000000000000000000000000000000000000",
        "0100000000000000000000000000000000000000000000000000000000000080",
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
        "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
    };

    // The forgery such a key takes for every text: R the neutral point, S zero.
    uint8_t forged[64] {};
    // The neutral point has y = 1, written with the lowest byte first: a 1 and then 31 zeros. The
    // second half of the array, S, stays zero.
    forged[0] = 1;

    for (const auto* hex : smallOrder)
    {
        SCOPED_TRACE (hex);
        const auto bytes = fromHex (hex);
        // Asks the test for such keys directly, since the refusals below could also come from an
        // equation that merely fails to hold.
        EXPECT_TRUE (isSmallOrderKey (bytesOf (bytes)));

        hub::config::ReleaseKey table[1] {};
        table[0].id = 1;
        std::memcpy (table[0].publicKey, bytes.getData(), 32);

        // The version is part of the signed text, and the text decides the factor by which the key
        // is multiplied. For a key of order 2, 4 or 8 that factor decides whether the equation
        // holds, so a single text would say little.
        for (const auto* version : { "1.0.0", "1.0.1", "1.0.2", "1.0.3" })
        {
            Release release;
            release.version = version;
            release.signature = toBase64Url (forged, sizeof (forged));
            EXPECT_FALSE (release.verifies (table, 1)) << version;
        }
    }

    // The counterpart: an ordinary key must not be taken for one of small order, or sound releases
    // would be refused.
    EXPECT_FALSE (isSmallOrderKey (hub::config::releaseKeys[0].publicKey));
    EXPECT_FALSE (isSmallOrderKey (bytesOf (fromHex (rfc8032Vectors[1].publicKey))));
}

TEST (ReleaseCheck, base64UrlDecoding)
{
    juce::MemoryBlock out;

    // The four characters stand for 62, 63, 62 and 63, six bits each, which join to fb ff bf. Two
    // characters give one byte and three give two, with the spare bits dropped; 200 give 150
    // bytes.
    EXPECT_TRUE (decodeBase64Url ("-_-_", out));
    EXPECT_EQ (out, fromHex ("fbffbf"));
    EXPECT_TRUE (decodeBase64Url ("AA", out));
    EXPECT_EQ (out, fromHex ("00"));
    EXPECT_TRUE (decodeBase64Url ("AAA", out));
    EXPECT_EQ (out.getSize(), 2u);
    EXPECT_TRUE (decodeBase64Url (juce::String::repeatedString ("A", 200), out));
    EXPECT_EQ (out.getSize(), 150u);

    // Besides empty text, padding, the standard alphabet and stray characters, this covers lengths
    // that leave one character over, as in "A" and "AAAAA": six bits can't fill a byte.
    for (const juce::String bad : { "", "A", "AAAAA", "AA==", "AA=", "+/", "AB CD", "AB\nCD", "AB.C" })
    {
        EXPECT_FALSE (decodeBase64Url (bad, out)) << bad;
        // The block still held bytes from the calls before, so this shows that a refusal empties
        // it and leaves no old result to be used by mistake.
        EXPECT_EQ (out.getSize(), 0u) << bad;
    }

    EXPECT_FALSE (decodeBase64Url (juce::String::repeatedString ("A", 201), out));
    EXPECT_FALSE (decodeBase64Url (juce::String::fromUTF8 ("AB\xc3\xa9"), out));
}

TEST (ReleaseCheck, versionAcceptance)
{
    struct Row
    {
        bool managerUpdate;
        const char* offered;
        const char* installed;
        bool expected;
    };

    const Row rows[] {
        { false, "1.2.0", "1.2", true }, // the same version again
        { false, "1.3", "1.2", true }, // an update
        { false, "1.1.9", "1.2", false }, // a downgrade
        { false, "0.0.1", "", true }, // nothing installed
        { false, "1.2 beta", "", false }, // not a version
        { false, "", "", false },
        { true, "1.0.0.4", "", false }, // the running manager again
        { true, "1.0.0.5", "", true },
        { true, "1.0.1", "", true },
        { true, "1.0.0", "", false },
        { true, "0.9", "", false },
    };

    // The running manager's version is the same for all rows and has no bearing on product rows:
    // 0.0.1 is accepted for a product although it is far below 1.0.0.4.
    for (const auto& row : rows)
        EXPECT_EQ (isVersionAcceptable (row.managerUpdate, row.offered, "1.0.0.4", row.installed), row.expected)
            << (row.managerUpdate ? "manager " : "product ") << row.offered << " over " << row.installed;
}
