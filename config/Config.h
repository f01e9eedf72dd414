#pragma once

#include <cstdint>

namespace hub::config
{
/** The manager's version, from the project's version: every request, the log and the
    self-update comparison name this one text. */
extern const char* const version;

/** The vendor's site host: the API, the product pages and the downloads live under it. */
extern const char* const siteHost;

/** The application identifier; also the credential store's service name. */
extern const char* const applicationId;

/** Every session token the server issues begins with this text. */
extern const char* const sessionTokenPrefix;

/** One release signing key the manager trusts. */
struct ReleaseKey
{
    int32_t id;
    uint8_t publicKey[32];
};

/** The release keys this build trusts; a new key needs a new manager version. */
extern const ReleaseKey releaseKeys[];

/** The number of entries in releaseKeys. */
extern const int releaseKeyCount;
} // namespace hub::config
