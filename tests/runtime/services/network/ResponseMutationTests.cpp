// Damaged HTTP responses through the runtime's network layer: mutants of real response heads and
// bodies (lengths, chunked bodies, gzip, redirects) sent byte for byte by a loopback server. Every
// request ends with exactly one final event to its listener, in bounded time, with a body no
// larger than the response could hold; never a crash, an over-read or a leak (the sanitizer build
// checks those).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oskit/foundation/Gzip.h"
#include "tests/runtime/services/network/NetworkFixture.h"
#include "tests/support/Mutations.h"
#include "tests/support/RawReplyServer.h"

namespace tavix::test {
namespace {

class ResponseMutationTest : public NetworkFixture {
protected:
    void SetUp() override {
        NetworkFixture::SetUp();
        ASSERT_TRUE(raw.start());
    }
    void TearDown() override {
        raw.stop();
        NetworkFixture::TearDown();
    }

    // Empty when the request ended as it should, else what went wrong.
    std::string fetch(const Bytes& reply) {
        raw.setReply(std::string(reply.begin(), reply.end()));
        RequestInfo request;
        request.url = raw.url("/reply");
        request.type = GetToMemory;
        request.binary = true;
        auto record = std::make_shared<ListenerRecord>();
        network->request(std::move(request), std::make_unique<RecordingListener>(record));
        if (!runUntil(*tasks, [&] { return record->deletions > 0; })) {
            return "the request never ended";
        }
        if (record->finals != 1 || record->deletions != 1) {
            return std::to_string(record->finals) + " final events";
        }
        // Inflating may grow a body, but not past what the seeds' own gzip body holds.
        if (record->body.size() > reply.size() + 64 * 1024) {
            return "a body of " + std::to_string(record->body.size()) + " bytes";
        }
        return {};
    }

    RawReplyServer raw;
};

std::string response(const std::string& head, const std::string& body) {
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(ResponseMutationTest, DamagedResponsesEndInOneFinalEvent) {
    const std::string json = R"({"code":0,"msg":"ok","data":{"list":[1,2,3],"name":"星星"}})";
    const std::vector<Seed> seeds = {
        {"json", bytesOf(response("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                                  "Cache-Control: max-age=60\r\nX-Request-Id: 7f3a\r\n",
                                  json))},
        // Its trailer field once joined a field list already handed on: a heap over-read.
        {"chunked",
         bytesOf("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "5\r\nhello\r\n1a\r\n, a chunked body in three\r\nB;ext=1\r\n parts, end\r\n"
                 "0\r\nX-Trailer: t\r\n\r\n")},
        {"gzip",
         bytesOf(response("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n",
                          *oskit::gzipCompress(json + std::string(2000, ' '))))},
        {"redirect", bytesOf("HTTP/1.1 302 Found\r\nLocation: /reply?again=1\r\nContent-Length: 0\r\n\r\n")},
    };
    checkMutants(seeds, {}, 60, [this](const Bytes& bytes) { return fetch(bytes); });
}

}  // namespace
}  // namespace tavix::test
