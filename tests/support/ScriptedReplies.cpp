/*
 * Implements the request record's header lookup and its copying from an httplib request, and turns
 * a scripted reply into an httplib response. writeScriptedReply sets the status first and then
 * picks one path by kind. Raw writes the body as given. Close installs a provider that sends a
 * fragment and fails. Trickle installs a chunked provider that writes blanks. Stall and Value fall
 * through to the server's own value writer, Stall after a pause.
 */
#include "tests/support/ScriptedReplies.h"

#include <chrono>

#include "oskit/foundation/AsciiCase.h"

namespace tavix::test {

// Scans in insertion order, so when a name appears more than once the first one recorded wins. A
// miss returns an empty string, which looks the same as a header whose value is empty.
std::string ReceivedRequest::header(const std::string& name) const {
    for (const auto& [field, value] : headers) {
        if (oskit::equalsIgnoringAsciiCase(field, name)) {
            return value;
        }
    }
    return {};
}

// Appends to headers rather than replacing them, so recording twice into one object duplicates
// every entry.
void ReceivedRequest::recordFrom(const httplib::Request& request) {
    method = request.method;
    body = request.body;
    for (const auto& [name, value] : request.headers) {
        headers.emplace_back(name, value);
    }
}

void writeScriptedReply(const ScriptedReply& reply, const std::string& valueType,
                        const std::function<std::string(const ScriptedReply&)>& valueBody,
                        const LoopbackHttpServer& http, httplib::Response& response) {
    response.status = reply.status;
    switch (reply.kind) {
        case ScriptedReply::Kind::Raw:
            response.set_content(reply.body, reply.contentType);
            return;
        case ScriptedReply::Kind::Close:
            // Announces more than it sends, then drops the connection.
            response.set_content_provider(1000, valueType, [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("{\"co", 4);
                // Returning false makes httplib abort the response, so the client gets 4 of the
                // 1000 announced bytes.
                return false;
            });
            return;
        case ScriptedReply::Kind::Trickle: {
            const auto end =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.delaySeconds);
            // The lambda holds `http` by reference, so the server must outlive the response. `end`
            // is fixed before the first chunk, so with delaySeconds 2 the client gets roughly 40
            // blanks, one per 50 ms pause.
            response.set_chunked_content_provider(valueType, [&http, end](size_t, httplib::DataSink& sink) {
                if (std::chrono::steady_clock::now() >= end || !http.pause(std::chrono::milliseconds(50))) {
                    sink.done();
                    return true;
                }
                return sink.write(" ", 1);
            });
            return;
        }
        case ScriptedReply::Kind::Stall:
            // The pause result is ignored, so if the server stops early the value is still written
            // below.
            http.pause(std::chrono::duration<double>(reply.delaySeconds));
            break;
        case ScriptedReply::Kind::Value:
            break;
    }
    response.set_content(valueBody(reply), valueType);
}

}  // namespace tavix::test
