#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "oskit/foundation/FieldNameIndex.h"
#include "oskit/net/HttpSession.h"

namespace oskit::net {

// The clock of a transfer's activity stamps: a coarse one, read at every header line and body
// chunk, where a millisecond or so does not matter to a time-out of a second or more.
struct ActivityClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ActivityClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept;
};

// One running transfer; owned by the network thread from its start to its completion.
struct HttpSession::Transfer {
    struct EasyDeleter {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct SlistDeleter {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    struct MimeDeleter {
        void operator()(curl_mime* mime) const { curl_mime_free(mime); }
    };

    TransferId id = 0;
    HttpRequest request;
    std::shared_ptr<TransferDelegate> delegate;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    char errorText[CURL_ERROR_SIZE] = {};
    bool badUrl = false;

    ResponseHead head;
    // Where each name of `head` is, for joining repeated names.
    oskit::FieldNameIndex fieldNames;
    bool headDelivered = false;
    bool writeRefused = false;
    // Cancelled mid-stream on a multiplexed connection, which curl then closes unless another
    // transfer uses it (see HttpSession::cancelRunning); the handle is reset before its next use.
    bool reuseForbidden = false;

    ActivityClock::time_point lastActivity = ActivityClock::now();
    curl_off_t seenDown = 0;
    curl_off_t seenUp = 0;

    void touch() { lastActivity = ActivityClock::now(); }

    // Sets up `handle` for this transfer; false (with errorText) when there is no handle or curl
    // refuses an option. A handle fresh from curl (or reset) gets the session's options too;
    // `configured` says a finished transfer's handle still has them (see keepsOptions).
    bool configure(CURL* handle, bool configured, CURLSH* share, const std::string& caFile, bool largeBuffer);
    // Whether the next transfer on this handle sets again every option this one set, so that the
    // handle can go on without curl_easy_reset (which frees and makes again every default, and
    // after which each session option must be set again): plain GET and HEAD requests.
    bool keepsOptions() const;
    // Gives the head to the delegate (once; not for a 1xx response).
    void deliverHead();

private:
    void setSessionOptions(CURLSH* share, const std::string& caFile);
    bool setMethodAndBody();
    // Adds a header line of the response being received; repeated names join with ", ".
    void addField(std::string_view line);

    static size_t onHeader(char* bytes, size_t size, size_t count, void* user);
    static size_t onBody(char* bytes, size_t size, size_t count, void* user);
    static int onProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow);
};

}  // namespace oskit::net
