#pragma once

#include <CoreFoundation/CoreFoundation.h>

namespace hub::platform::host
{
/** Owns one Core Foundation object that this code created or copied, and releases it. */
template <typename Ref>
class AppleObject final
{
public:
    explicit AppleObject (Ref r = nullptr) noexcept
        : ref (r) {}
    ~AppleObject()
    {
        if (ref != nullptr)
            CFRelease (ref);
    }
    AppleObject (const AppleObject&) = delete;
    AppleObject& operator= (const AppleObject&) = delete;

    Ref get() const noexcept { return ref; }
    explicit operator bool() const noexcept { return ref != nullptr; }

private:
    Ref ref;
};
} // namespace hub::platform::host
