// Exactly the Apple functions, types and constants that platform/host/*Mac.cpp use, declared
// as Apple documents them, so that those files can be syntax-checked on a machine without the
// macOS SDK (tests/macos/syntax-check.sh). On a Mac the real SDK headers are used instead.
//
// Where each declaration was checked:
//   Core Foundation: developer.apple.com/documentation/corefoundation (CFBase, CFString,
//     CFData, CFDictionary, CFNumber reference pages).
//   Security: developer.apple.com/documentation/security, "Keychain items" (SecItemAdd,
//     SecItemCopyMatching, SecItemDelete, the item class, attribute, search and return keys,
//     and the result codes of SecBase.h).
//   IOKit: developer.apple.com/documentation/iokit, IOKitLib (IOServiceMatching,
//     IOServiceGetMatchingService, IORegistryEntryCreateCFProperty, IOObjectRelease) and
//     IOKitKeys.h (kIOPlatformUUIDKey).
//   sysctlbyname: the sysctl(3) manual page of macOS.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

//=== Core Foundation ==========================================================
typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef UInt32 CFStringEncoding;
typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFData* CFDataRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;
typedef const struct __CFBoolean* CFBooleanRef;

typedef struct
{
    CFIndex version;
    const void* retain;
    const void* release;
    const void* copyDescription;
    const void* equal;
    const void* hash;
} CFDictionaryKeyCallBacks;

typedef struct
{
    CFIndex version;
    const void* retain;
    const void* release;
    const void* copyDescription;
    const void* equal;
} CFDictionaryValueCallBacks;

extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFBooleanRef kCFBooleanTrue;
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;
enum
{
    kCFStringEncodingUTF8 = 0x08000100
};

void CFRelease (CFTypeRef cf);
CFTypeID CFGetTypeID (CFTypeRef cf);
CFTypeID CFDataGetTypeID (void);
CFTypeID CFStringGetTypeID (void);
CFStringRef CFStringCreateWithCString (CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
Boolean CFStringGetCString (CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
CFDataRef CFDataCreate (CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
const UInt8* CFDataGetBytePtr (CFDataRef theData);
CFIndex CFDataGetLength (CFDataRef theData);
CFDictionaryRef CFDictionaryCreate (CFAllocatorRef allocator,
                                    const void** keys,
                                    const void** values,
                                    CFIndex numValues,
                                    const CFDictionaryKeyCallBacks* keyCallBacks,
                                    const CFDictionaryValueCallBacks* valueCallBacks);

// CFSTR makes a compile-time constant string; the SDK builds it on this private call.
CFStringRef __CFStringMakeConstantString (const char* cStr);
#define CFSTR(cStr) __CFStringMakeConstantString ("" cStr "")

//=== Security: keychain items =================================================
typedef SInt32 OSStatus;
enum
{
    errSecSuccess = 0,
    errSecDuplicateItem = -25299,
    errSecItemNotFound = -25300
};

extern const CFStringRef kSecClass;
extern const CFStringRef kSecClassGenericPassword;
extern const CFStringRef kSecAttrService;
extern const CFStringRef kSecAttrAccount;
extern const CFStringRef kSecValueData;
extern const CFStringRef kSecReturnData;
extern const CFStringRef kSecMatchLimit;
extern const CFStringRef kSecMatchLimitOne;

OSStatus SecItemAdd (CFDictionaryRef attributes, CFTypeRef* result);
OSStatus SecItemCopyMatching (CFDictionaryRef query, CFTypeRef* result);
OSStatus SecItemDelete (CFDictionaryRef query);

//=== IOKit ====================================================================
typedef int kern_return_t;
typedef unsigned int mach_port_t;
typedef mach_port_t io_object_t;
typedef io_object_t io_registry_entry_t;
typedef io_object_t io_service_t;
typedef UInt32 IOOptionBits;
#define MACH_PORT_NULL ((mach_port_t) 0)
#define kIOPlatformUUIDKey "IOPlatformUUID"

CFMutableDictionaryRef IOServiceMatching (const char* name);
io_service_t IOServiceGetMatchingService (mach_port_t mainPort, CFDictionaryRef matching);
CFTypeRef IORegistryEntryCreateCFProperty (io_registry_entry_t entry, CFStringRef key, CFAllocatorRef allocator, IOOptionBits options);
kern_return_t IOObjectRelease (io_object_t object);

//=== BSD ======================================================================
int sysctlbyname (const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen);

#ifdef __cplusplus
}
#endif
