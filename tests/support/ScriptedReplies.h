#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "oskit/foundation/Value.h"
#include "tests/support/LoopbackHttpServer.h"

namespace tavix::test {

// What a fake server keeps of every request it gets; servers add what their transport decodes.
struct ReceivedRequest {
    std::string path;
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of this name (case-insensitive), else "".
    std::string header(const std::string& name) const;
    // Copies the method, headers and body of `request` (the path is the server's to set).
    void recordFrom(const httplib::Request& request);
};

// The answer a test scripts for a path of a fake server.
struct ScriptedReply {
    enum class Kind {
        // `value` as the server's transport writes it.
        Value,
        // `body` as it is, with `contentType`.
        Raw,
        // Part of a body, then the connection is closed.
        Close,
        // Nothing until `delaySeconds` have passed (or the server stops), then `value`.
        Stall,
        // A body of blanks, one every 50 ms, for `delaySeconds` (or until the server stops).
        Trickle,
    };
    Kind kind = Kind::Value;
    oskit::Value value;
    int status = 200;
    std::string contentType;
    std::string body;
    double delaySeconds = 0;
    // Servers with an encoded transport: Base64 in CR LF lines of 64 instead of one line.
    bool lineBreaks = false;
};

// A reply of `value` (status 200).
inline ScriptedReply valueReply(oskit::Value value) {
    ScriptedReply reply;
    reply.value = std::move(value);
    return reply;
}

// Writes `reply` into `response`; `valueBody` is the server's own writing of a reply's value, sent
// as `valueType` (also the type a Close or Trickle announces). Stalls and trickles end early when
// `http` stops.
void writeScriptedReply(const ScriptedReply& reply, const std::string& valueType,
                        const std::function<std::string(const ScriptedReply&)>& valueBody,
                        const LoopbackHttpServer& http, httplib::Response& response);

// The replies tests script by path, and the requests a fake server records; `Received` is the
// server's record of a request (a ReceivedRequest). Safe to use from the server's threads.
template <typename Received>
class ScriptedReplies {
public:
    using Reply = ScriptedReply;
    using Handler = std::function<Reply(const Received&)>;

    // Scripts the answer of `path` (kept until replaced).
    void reply(const std::string& path, oskit::Value value, int status = 200) {
        Reply scripted;
        scripted.value = std::move(value);
        scripted.status = status;
        reply(path, std::move(scripted));
    }
    void reply(const std::string& path, Reply reply) {
        replyWith(path, [reply](const Received&) { return reply; });
    }
    void replyRaw(const std::string& path, int status, std::string contentType, std::string body) {
        Reply raw;
        raw.kind = Reply::Kind::Raw;
        raw.status = status;
        raw.contentType = std::move(contentType);
        raw.body = std::move(body);
        reply(path, std::move(raw));
    }
    void closeConnection(const std::string& path) {
        Reply close;
        close.kind = Reply::Kind::Close;
        reply(path, std::move(close));
    }
    void stall(const std::string& path, double seconds, oskit::Value value = {}) {
        Reply stalled;
        stalled.kind = Reply::Kind::Stall;
        stalled.delaySeconds = seconds;
        stalled.value = std::move(value);
        reply(path, std::move(stalled));
    }
    void replyWith(const std::string& path, Handler handler) {
        std::lock_guard lock(m_mutex);
        m_replies[path] = std::move(handler);
    }

    std::vector<Received> received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    std::vector<Received> received(const std::string& path) const {
        std::vector<Received> matching;
        for (Received& item : received()) {
            if (item.path == path) {
                matching.push_back(std::move(item));
            }
        }
        return matching;
    }
    std::size_t count(const std::string& path) const { return received(path).size(); }

    // The handler scripted for `path`, empty when there is none (a new script can hand on to it).
    Handler scripted(const std::string& path) const { return scriptedFor(path); }

protected:
    // The handler scripted for `path`, empty when there is none.
    Handler scriptedFor(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        auto found = m_replies.find(path);
        return found == m_replies.end() ? Handler() : found->second;
    }
    void record(Received received) {
        std::lock_guard lock(m_mutex);
        m_received.push_back(std::move(received));
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_replies;
    std::vector<Received> m_received;
};

}  // namespace tavix::test
