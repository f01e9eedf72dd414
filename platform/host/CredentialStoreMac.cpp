#include "platform/host/CredentialStore.h"

#include "platform/Security.h"
#include "platform/host/AppleObject.h"

#include <CoreFoundation/CoreFoundation.h>
#include <Security/Security.h>

#include <vector>

// The login Keychain: one generic password item per service and account. Nothing of an
// item's data may reach the log, so failures are only answered, never described.
namespace hub::platform::host
{
namespace
{
AppleObject<CFStringRef> cfString (const juce::String& text)
{
    return AppleObject<CFStringRef> (CFStringCreateWithCString (kCFAllocatorDefault, text.toRawUTF8(), kCFStringEncodingUTF8));
}

/** The item's class, service and account, followed by the extra keys and values. */
AppleObject<CFDictionaryRef> itemQuery (CFStringRef service, CFStringRef account, std::vector<std::pair<CFStringRef, CFTypeRef>> extra = {})
{
    std::vector<const void*> keys { kSecClass, kSecAttrService, kSecAttrAccount };
    std::vector<const void*> values { kSecClassGenericPassword, service, account };
    for (const auto& [key, value] : extra)
    {
        keys.push_back (key);
        values.push_back (value);
    }
    return AppleObject<CFDictionaryRef> (CFDictionaryCreate (kCFAllocatorDefault, keys.data(), values.data(), (CFIndex) keys.size(), &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}
} // namespace

bool addGenericPassword (const juce::String& service, const juce::String& account, const juce::String& data)
{
    const auto s = cfString (service), a = cfString (account);
    if (! s || ! a)
        return false;

    // Replacing means removing first: an added item never overwrites one of the same name.
    if (const auto old = itemQuery (s.get(), a.get()))
        SecItemDelete (old.get());

    const AppleObject<CFDataRef> bytes (CFDataCreate (kCFAllocatorDefault, reinterpret_cast<const UInt8*> (data.toRawUTF8()), (CFIndex) data.getNumBytesAsUTF8()));
    if (! bytes)
        return false;
    const auto item = itemQuery (s.get(), a.get(), { { kSecValueData, bytes.get() } });
    return item && SecItemAdd (item.get(), nullptr) == errSecSuccess;
}

std::optional<juce::String> findGenericPassword (const juce::String& service, const juce::String& account)
{
    const auto s = cfString (service), a = cfString (account);
    if (! s || ! a)
        return std::nullopt;

    const auto query = itemQuery (s.get(), a.get(), { { kSecReturnData, kCFBooleanTrue }, { kSecMatchLimit, kSecMatchLimitOne } });
    CFTypeRef found = nullptr;
    if (! query || SecItemCopyMatching (query.get(), &found) != errSecSuccess || found == nullptr)
        return std::nullopt;

    const AppleObject<CFTypeRef> owned (found);
    if (CFGetTypeID (found) != CFDataGetTypeID())
        return std::nullopt;

    const auto bytes = static_cast<CFDataRef> (found);
    return security::textFromBytes (CFDataGetBytePtr (bytes), (size_t) CFDataGetLength (bytes));
}

bool deleteGenericPassword (const juce::String& service, const juce::String& account)
{
    const auto s = cfString (service), a = cfString (account);
    const auto query = s && a ? itemQuery (s.get(), a.get()) : AppleObject<CFDictionaryRef>();
    if (! query)
        return false;

    const auto status = SecItemDelete (query.get());
    return status == errSecSuccess || status == errSecItemNotFound;
}
} // namespace hub::platform::host
