#include "oskit/net/HttpSessionTransfer.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/AsciiClass.h"

namespace oskit::net {

namespace {

// Bodies are mostly written to files: a receive buffer of 64 KiB takes a quarter of the reads,
// file writes and delegate calls per megabyte of curl's default.
constexpr long kLargeBufferBytes = 64L * 1024;

// A view: header lines are looked at far more often than a part of them is kept.
std::string_view trimmed(std::string_view text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && asciiIsSpace(text[start])) {
        ++start;
    }
    while (end > start && asciiIsSpace(text[end - 1])) {
        --end;
    }
    return text.substr(start, end - start);
}

// A time-out for curl: whole milliseconds, at least one; 0 (curl's own default) when not given.
long milliseconds(double seconds) {
    return seconds > 0 ? std::max(1L, static_cast<long>(seconds * 1000.0)) : 0L;
}

// The field list of a request without fields of its own, made once: curl only reads it, and most
// requests would otherwise build and free the same list.
curl_slist* expectOnlyList() {
    static curl_slist* const list = curl_slist_append(nullptr, "Expect:");
    return list;
}

}  // namespace

ActivityClock::time_point ActivityClock::now() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

void HttpSession::Transfer::addField(std::string_view line) {
    // Trailer fields after a chunked body come once the head has gone to the delegate, with its
    // fields: they have no head left to join (and the name index no longer matches one).
    if (headDelivered) {
        return;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return;
    }
    std::string_view name = trimmed(line.substr(0, colon));
    std::string_view value = trimmed(line.substr(colon + 1));
    if (auto position = fieldNames.findOrAdd(name, head.fields.size())) {
        std::string& joined = head.fields[*position].second;
        joined += ", ";
        joined += value;
        return;
    }
    head.fields.emplace_back(std::string(name), std::string(value));
}

void HttpSession::Transfer::deliverHead() {
    if (headDelivered) {
        return;
    }
    headDelivered = true;
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    head.status = status;
    curl_off_t length = -1;
    curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    head.contentLength = length;
    fieldNames.clear();
    delegate->didReceiveResponse(id, std::move(head));
}

size_t HttpSession::Transfer::onHeader(char* bytes, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    std::string_view line(bytes, size * count);
    self->touch();
    if (line.starts_with("HTTP/")) {
        // Each response (a 100 Continue, then the real one) starts its own field list, with room
        // for a usual head's fields.
        self->head = ResponseHead();
        self->head.fields.reserve(12);
        self->fieldNames.clear();
    } else if (trimmed(line).empty()) {
        long status = 0;
        curl_easy_getinfo(self->easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200) {
            self->deliverHead();
        }
    } else {
        self->addField(line);
    }
    return size * count;
}

size_t HttpSession::Transfer::onBody(char* bytes, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    self->touch();
    self->deliverHead();
    size_t length = size * count;
    if (!self->delegate->didReceiveData(self->id, reinterpret_cast<const std::uint8_t*>(bytes), length)) {
        self->writeRefused = true;
        return 0;
    }
    return length;
}

int HttpSession::Transfer::onProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
    auto* self = static_cast<Transfer*>(user);
    if (downNow != self->seenDown || upNow != self->seenUp) {
        self->seenDown = downNow;
        self->seenUp = upNow;
        self->touch();
    }
    return 0;
}

bool HttpSession::Transfer::keepsOptions() const {
    return (request.method == "GET" || request.method == "HEAD") && request.caFile.empty();
}

void HttpSession::Transfer::setSessionOptions(CURLSH* share, const std::string& caFile) {
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    }
    if (share) {
        // The share's cookies are the handle's from here on; the empty file list switches the
        // engine on, which stays on for the handle's later transfers.
        curl_easy_setopt(e, CURLOPT_SHARE, share);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    }
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
}

bool HttpSession::Transfer::configure(CURL* handle, bool configured, CURLSH* share, const std::string& caFile,
                                      bool largeBuffer) {
    easy.reset(handle);
    if (!easy) {
        std::strcpy(errorText, "curl_easy_init failed");
        return false;
    }
    if (!configured) {
        setSessionOptions(share, caFile);
    }
    // Every option below is set for every transfer, so that none of an earlier transfer on the
    // handle stays.
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    // A transfer's own certificates leave the handle to be reset after it (keepsOptions).
    if (!request.caFile.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, request.caFile.c_str());
    }
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, milliseconds(request.totalTimeoutSeconds));
    // Bytes received reach the header and body callbacks, which mark the activity; bytes sent are
    // seen only through the progress callback, which curl then calls on every step.
    const bool sends = request.method != "GET" && request.method != "HEAD";
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, sends ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, largeBuffer ? kLargeBufferBytes : static_cast<long>(CURL_MAX_WRITE_SIZE));
    // Brotli and zstd are asked for over https only, as browsers do: over plain http they ask for
    // gzip and deflate, and a server compressing brotli at its default (slowest) level answers a
    // 20 KB script tens of milliseconds later than with gzip.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING,
                     startsWithIgnoringAsciiCase(request.url, "https:") ? "" : "gzip, deflate");
    if (curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) != CURLE_OK) {
        std::strcpy(errorText, "unusable URL");
        badUrl = true;
        return false;
    }

    // A platform session sends no "Expect: 100-continue"; the body follows the head at once.
    if (request.headers.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, expectOnlyList());
        return setMethodAndBody();
    }
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : request.headers) {
        // "Name;" is curl's way of sending a field with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }
    headerList.reset(list);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    return setMethodAndBody();
}

bool HttpSession::Transfer::setMethodAndBody() {
    CURL* e = easy.get();
    const std::string& method = request.method;
    if (method == "GET") {
        // Also switches off a HEAD request's "no body" of an earlier transfer on the handle.
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        return true;
    }
    if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        return true;
    }
    if (!request.form.empty()) {
        mime.reset(curl_mime_init(e));
        for (const FormPart& part : request.form) {
            curl_mimepart* field = curl_mime_addpart(mime.get());
            curl_mime_name(field, part.name.c_str());
            if (part.filePath.empty()) {
                curl_mime_data(field, part.value.data(), part.value.size());
            } else if (curl_mime_filedata(field, part.filePath.c_str()) != CURLE_OK ||
                       (!part.fileName.empty() && curl_mime_filename(field, part.fileName.c_str()) != CURLE_OK)) {
                std::snprintf(errorText, sizeof errorText, "cannot read %s", part.filePath.c_str());
                return false;
            }
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, mime.get());
    } else if (!request.body.empty() || method == "POST" || method == "PUT") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    }
    if (method != "POST") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    return true;
}

}  // namespace oskit::net
