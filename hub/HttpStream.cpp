#include "hub/HttpStream.h"

#include <curl/curl.h>

namespace hub
{
namespace
{
curl_slist* slist (void* p) { return static_cast<curl_slist*> (p); }
CURLM* multiOf (void* p) { return static_cast<CURLM*> (p); }
CURL* easyOf (void* p) { return static_cast<CURL*> (p); }
} // namespace

HttpStream::HttpStream (const juce::String& url, bool isPost, const juce::String& bodyToSend, const juce::String& headerText, Limits l)
    : address (url.toStdString()), body (bodyToSend.toStdString()), limits (l)
{
    static const bool initialised = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;

    auto* list = slist (headers);
    for (const auto& line : juce::StringArray::fromLines (headerText))
        if (line.isNotEmpty())
            list = curl_slist_append (list, line.toRawUTF8());
    // Keeps curl from holding a larger body back for a "100 Continue".
    list = curl_slist_append (list, "Expect:");
    headers = list;

    multi = initialised ? curl_multi_init() : nullptr;
    easy = initialised ? curl_easy_init() : nullptr;
    ready = multi != nullptr && easy != nullptr && headers != nullptr && configure (isPost);
}

HttpStream::~HttpStream()
{
    if (multi != nullptr && easy != nullptr)
        curl_multi_remove_handle (multiOf (multi), easyOf (easy));
    if (easy != nullptr)
        curl_easy_cleanup (easyOf (easy));
    if (multi != nullptr)
        curl_multi_cleanup (multiOf (multi));
    curl_slist_free_all (slist (headers));
}

void HttpStream::cancel()
{
    cancelled = true;
    if (multi != nullptr)
        curl_multi_wakeup (multiOf (multi));
}

HttpStream::Answer HttpStream::perform()
{
    Answer answer;
    if (! ready || cancelled || curl_multi_add_handle (multiOf (multi), easyOf (easy)) != CURLM_OK)
        return answer;

    int running = 1;
    while (! cancelled)
    {
        if (curl_multi_perform (multiOf (multi), &running) != CURLM_OK || running == 0)
            break;
        if (curl_multi_poll (multiOf (multi), nullptr, 0, 1000, nullptr) != CURLM_OK)
            break;
    }

    auto outcome = CURLE_RECV_ERROR;
    int queued = 0;
    while (auto* message = curl_multi_info_read (multiOf (multi), &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easyOf (easy))
            outcome = message->data.result;

    answer.tooLarge = tooLarge;

    // A transfer that broke off (time-out, cut connection, bad certificate, cancel, a body
    // over the limit) is no answer: the body is not what the server meant to send.
    long status = 0;
    if (! cancelled && outcome == CURLE_OK
        && curl_easy_getinfo (easyOf (easy), CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
    {
        answer.status = (int) status;
        answer.body = std::move (received);
    }
    return answer;
}

bool HttpStream::configure (bool isPost)
{
    auto* handle = easyOf (easy);
    const auto set = [handle] (CURLoption option, auto value)
    { return curl_easy_setopt (handle, option, value) == CURLE_OK; };

    return set (CURLOPT_URL, address.c_str())
           && set (CURLOPT_PROTOCOLS_STR, "https")
           && set (CURLOPT_NOSIGNAL, 1L)
           && set (CURLOPT_FOLLOWLOCATION, 0L)
           && set (CURLOPT_SSL_VERIFYPEER, 1L)
           && set (CURLOPT_SSL_VERIFYHOST, 2L)
           && set (CURLOPT_CONNECTTIMEOUT_MS, (long) limits.connectionTimeoutMs)
           && set (CURLOPT_LOW_SPEED_LIMIT, 100L)
           && set (CURLOPT_LOW_SPEED_TIME, (long) limits.stallSeconds)
           && (limits.maxBytes <= 0 || set (CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) limits.maxBytes))
           && (limits.totalMs <= 0 || set (CURLOPT_TIMEOUT_MS, (long) limits.totalMs))
           && set (CURLOPT_HTTPHEADER, slist (headers))
           && set (CURLOPT_WRITEFUNCTION, &HttpStream::write)
           && set (CURLOPT_WRITEDATA, this)
           && (isPost ? set (CURLOPT_POST, 1L)
                            && set (CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body.size())
                            && set (CURLOPT_POSTFIELDS, body.c_str())
                      : set (CURLOPT_HTTPGET, 1L));
}

size_t HttpStream::write (char* data, size_t size, size_t count, void* user)
{
    auto& self = *static_cast<HttpStream*> (user);
    const auto length = size * count;
    if (self.cancelled)
        return 0;

    // An answer that does not say its length is counted here: it stops at the limit too.
    if (self.limits.maxBytes > 0 && (int64_t) (self.received.getSize() + length) > self.limits.maxBytes)
    {
        self.tooLarge = true;
        return 0;
    }

    self.received.append (data, length);
    return length;
}
} // namespace hub
