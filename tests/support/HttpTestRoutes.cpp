/*
 * Registers the routes a test HTTP server offers, each answering with one behavior a client must
 * handle: conditional requests, cache headers, byte ranges, redirects and loops, error statuses,
 * slow, trickling or stalled bodies, a gzip bomb, and echoes of requests and multipart uploads.
 * Routes that wait call the server's pause(), and the body providers give up the response when it
 * reports false. testPayload gives a fixed pattern, so a test can rebuild the bytes it expects for
 * any size or offset.
 */
#include "tests/support/HttpTestRoutes.h"

#include "tests/support/HexText.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace tavix::test {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void writeString(Writer& writer, const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// A parameter that is not a number reads as 0 through strtoul; a missing one gives `fallback`.
size_t paramSize(const httplib::Request& request, const char* name, size_t fallback) {
    return request.has_param(name) ? std::strtoul(request.get_param_value(name).c_str(), nullptr, 10)
                                   : fallback;
}

// The start of a "bytes=K-" range; -1 when there is none.
long rangeStart(const httplib::Request& request) {
    std::string range = request.get_header_value("Range");
    if (range.rfind("bytes=", 0) != 0) {
        return -1;
    }
    // The first 6 characters are "bytes=", so "bytes=400-" gives 400 and any end value is ignored.
    return std::strtol(range.c_str() + 6, nullptr, 10);
}

// Chooses among a ranged reply, a full reply and a stalling reply. For size=1000 and "Range:
// bytes=400-", the reply is 206 with the last 600 bytes. With ignoreRange=1, or a start past the
// end, the reply is the full 200 body instead.
void serveBytes(TestHttpServer& server, const httplib::Request& request, httplib::Response& response) {
    const size_t size = paramSize(request, "size", 1000);
    const std::string payload = testPayload(size);
    long start = rangeStart(request);
    if (start >= 0 && request.get_param_value("ignoreRange") != "1" && static_cast<size_t>(start) <= size) {
        // The server library cuts the content to the requested range and adds Content-Range.
        response.status = 206;
        response.set_content(payload, "application/octet-stream");
        return;
    }
    // The stalling reply is used only for a request with no range and a stallAfter parameter.
    if (start >= 0 || !request.has_param("stallAfter")) {
        response.set_content(payload, "application/octet-stream");
        return;
    }
    const size_t stallAfter = paramSize(request, "stallAfter", 0);
    // The declared length is the full size, but the first call sends bytes up to stallAfter. The
    // next call, at offset stallAfter, waits 30 seconds and gives up, so the client sees a body
    // cut short after a silence.
    response.set_content_provider(
        size, "application/octet-stream",
        [&server, payload, stallAfter](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset < stallAfter) {
                sink.write(payload.data() + offset, stallAfter - offset);
                return true;
            }
            server.pause(std::chrono::seconds(30));
            return false;
        });
}

// `size` zero bytes in gzip form.
std::string gzippedZeros(size_t size) {
    z_stream stream{};
    // A windowBits of 15 + 16 makes zlib write a gzip header and trailer instead of a bare zlib
    // stream.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    size_t left = size;
    int flush = Z_NO_FLUSH;
    // The zeros are fed 1 MiB at a time from the same buffer, and the last piece uses Z_FINISH.
    // The inner loop runs while deflate fills the whole output buffer, so no output is left
    // behind.
    do {
        const size_t take = std::min(left, zeros.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(take);
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// Replies with a JSON object of the method, target, headers and body exactly as the server
// received them. A header name that occurs twice appears twice as a key.
void echo(const httplib::Request& request, httplib::Response& response) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("method");
    writeString(writer, request.method);
    writer.Key("target");
    writeString(writer, request.target);
    writer.Key("headers");
    writer.StartObject();
    for (const auto& [name, value] : request.headers) {
        writeString(writer, name);
        writeString(writer, value);
    }
    writer.EndObject();
    writer.Key("body");
    writeString(writer, request.body);
    writer.EndObject();
    response.set_content(buffer.GetString(), "application/json");
}

void bodyHex(const httplib::Request& request, httplib::Response& response) {
    response.set_content(hexOf(request.body), "text/plain");
}

// Parts without a filename are listed under "fields" as name and text; parts with one are listed
// under "files" with their filename and content.
void upload(const httplib::Request& request, httplib::Response& response) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("fields");
    writer.StartObject();
    for (const auto& [name, part] : request.files) {
        if (part.filename.empty()) {
            writeString(writer, name);
            writeString(writer, part.content);
        }
    }
    writer.EndObject();
    writer.Key("files");
    writer.StartObject();
    for (const auto& [name, part] : request.files) {
        if (!part.filename.empty()) {
            writeString(writer, name);
            writer.StartObject();
            writer.Key("filename");
            writeString(writer, part.filename);
            writer.Key("content");
            writeString(writer, part.content);
            writer.EndObject();
        }
    }
    writer.EndObject();
    writer.EndObject();
    response.set_content(buffer.GetString(), "application/json");
}

}  // namespace

std::string testPayload(size_t size) {
    std::string payload(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // The pattern repeats every 26 × 26 bytes, so offsets can be told apart: i=0 gives 'a',
        // i=1 gives 'h', and i=26 gives 'b'.
        payload[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    }
    return payload;
}

void addHttpTestRoutes(TestHttpServer& server) {
    httplib::Server& s = server.server();
    s.Get("/etag", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("ETag", kTestEtag);
        response.set_header("Last-Modified", kTestLastModified);
        // Any If-Modified-Since header, whatever its date, gets a 304 just as a matching
        // If-None-Match does.
        if (request.get_header_value("If-None-Match") == kTestEtag ||
            request.has_header("If-Modified-Since")) {
            response.status = 304;
            return;
        }
        response.set_content("etag body", "text/plain");
    });
    s.Get("/cache-headers", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "max-age=60, must-revalidate");
        response.set_header("Date", "Wed, 21 Oct 2015 07:28:00 GMT");
        response.set_header("Expires", "Wed, 21 Oct 2015 08:28:00 GMT");
        response.set_content("cached", "text/plain; charset=utf-8");
    });
    s.Get("/bytes", [&server](const httplib::Request& request, httplib::Response& response) {
        serveBytes(server, request, response);
    });
    // The status comes from the captured 301, 302 or 303, and the target from the "to" parameter.
    // The same handler serves POST, so tests can see how each status treats the method.
    auto redirect = [](const httplib::Request& request, httplib::Response& response) {
        response.status = std::atoi(request.matches[1].str().c_str());
        response.set_header("Location", request.get_param_value("to"));
    };
    s.Get(R"(/redirect/(30[123]))", redirect);
    s.Post(R"(/redirect/(30[123]))", redirect);
    s.Get("/redirect/loop", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "/redirect/loop");
    });
    s.Get("/redirect/chain", [](const httplib::Request& request, httplib::Response& response) {
        size_t left = paramSize(request, "n", 0);
        if (left == 0) {
            response.set_content("end", "text/plain");
            return;
        }
        // The Location is relative, so it resolves against /redirect/. For example, n=3 redirects
        // through n=2, n=1 and n=0, which answers "end" after three hops.
        response.status = 302;
        response.set_header("Location", "chain?n=" + std::to_string(left - 1));
    });
    s.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.status = std::atoi(request.matches[1].str().c_str());
        // Any status other than 404 gets the "server error body" text, even when the status is not
        // an error.
        response.set_content(response.status == 404 ? "not found body" : "server error body", "text/plain");
    });
    s.Get("/slow", [&server](const httplib::Request& request, httplib::Response& response) {
        size_t chunks = paramSize(request, "chunks", 10);
        auto interval = std::chrono::milliseconds(paramSize(request, "interval", 50));
        // Chunked, with no length. Each call writes 100 'x' bytes, waiting one interval before
        // every chunk but the first, and marks the end after `chunks` writes.
        response.set_chunked_content_provider(
            "application/octet-stream",
            [&server, chunks, interval, sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                if (sent == chunks) {
                    sink.done();
                    return true;
                }
                if (sent > 0 && !server.pause(interval)) {
                    return false;
                }
                ++sent;
                return sink.write(std::string(100, 'x').data(), 100);
            });
    });
    s.Get("/trickle", [&server](const httplib::Request& request, httplib::Response& response) {
        const size_t chunks = paramSize(request, "chunks", 10);
        const auto interval = std::chrono::milliseconds(paramSize(request, "interval", 50));
        // The declared length is chunks × 100, for example 1000 by default, and each call writes
        // the next 100 bytes after a pause.
        response.set_content_provider(chunks * 100, "application/octet-stream",
                                      [&server, interval](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0 && !server.pause(interval)) {
                                              return false;
                                          }
                                          return sink.write(std::string(100, 'x').data(), 100);
                                      });
    });
    s.Get("/stall", [&server](const httplib::Request&, httplib::Response& response) {
        // Declares 1000 bytes but sends only 10, then waits 30 seconds and gives up.
        response.set_content_provider(1000, "application/octet-stream",
                                      [&server](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset == 0) {
                                              sink.write("0123456789", 10);
                                              return true;
                                          }
                                          server.pause(std::chrono::seconds(30));
                                          return false;
                                      });
    });
    s.Get("/nul-text", [](const httplib::Request&, httplib::Response& response) {
        // An explicit length of 7 keeps the NUL byte, which a string built from the literal alone
        // would cut off.
        response.set_content(std::string("abc\0def", 7), "text/plain");
    });
    s.Get("/silent", [&server](const httplib::Request&, httplib::Response& response) {
        // Holds back all of the reply, headers included, until the pause ends.
        server.pause(std::chrono::seconds(60));
        response.set_content("late", "text/plain");
    });
    s.Get("/gzip-bomb", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        // The default of 1 MiB of zeros compresses to a small fraction of that; the header makes a
        // client inflate it.
        response.set_content(gzippedZeros(paramSize(request, "size", 1 << 20)), "text/plain");
    });
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Put("/echo", echo);
    s.Delete("/echo", echo);
    s.Patch("/echo", echo);
    s.Options("/echo", echo);
    s.Post("/upload", upload);
    s.Post("/body-hex", bodyHex);
    s.Get("/set-cookie", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("Set-Cookie", "session=" + request.get_param_value("value") + "; Path=/");
        response.set_content("ok", "text/plain");
    });
}

}  // namespace tavix::test
