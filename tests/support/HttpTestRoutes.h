#pragma once

#include <cstddef>
#include <string>

#include "tests/support/TestHttpServer.h"

namespace tavix::test {

// The fixed validators of /etag.
inline constexpr const char* kTestEtag = "\"v1\"";
inline constexpr const char* kTestLastModified = "Wed, 21 Oct 2015 07:28:00 GMT";

// `size` bytes of a fixed pattern that shows where each byte came from.
std::string testPayload(size_t size);

// Routes for HTTP client tests:
// - /etag: ETag and Last-Modified; a matching If-None-Match or any If-Modified-Since gives 304.
// - /cache-headers: Cache-Control "max-age=60, must-revalidate", Expires and Date.
// - /bytes?size=N: testPayload(N); a Range "bytes=K-" gets 206 with the rest. stallAfter=K: a
//   request without Range sends K bytes and then stalls; ignoreRange=1: Range is answered with 200.
// - /redirect/301|302|303?to=X: Location X (absolute or relative); /redirect/loop points at itself;
//   /redirect/chain?n=K redirects K times, then answers "end".
// - /status/404, /status/500: error statuses with a body.
// - /slow?chunks=N&interval=MS: N chunks of 100 bytes, MS apart.
// - /trickle?chunks=N&interval=MS: the same with their length announced (N * 100 bytes).
// - /stall: announces 1000 bytes, sends 10, then stalls.
// - /silent: never answers (until the server stops).
// - /nul-text: the text "abc", a NUL, "def".
// - /gzip-bomb?size=N: N zero bytes, gzip-compressed (about a thousandth of N on the wire).
// - /echo (GET, POST, PUT, DELETE, PATCH, OPTIONS): JSON of method, target, headers and body.
// - /body-hex (POST): the bytes of the request body as lower-case hex, two digits a byte.
// - /upload (POST multipart/form-data): JSON of "fields" and "files" (filename, content).
// - /set-cookie?value=V sets cookie "session"; /echo shows the Cookie header sent back.
void addHttpTestRoutes(TestHttpServer& server);

}  // namespace tavix::test
