// Damaged "#header" side files of the download cache, read back as the cache reads them: every
// mutant of a real one gives fields whose freshness, dates and charset can be asked for, and that
// write out again; never a crash, an over-read or a leak (the sanitizer build checks those).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/services/cache/HttpResponseHeader.h"
#include "tests/support/Mutations.h"

namespace tavix {
namespace {

using test::Bytes;

// Empty: reading back only has to end without a fault, which the sanitizers check.
std::string readAsTheCacheDoes(const Bytes& bytes) {
    const HttpResponseHeader header = HttpResponseHeader::fromText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    CacheControl control;
    header.cacheControl(control);
    header.responseCode();
    header.date();
    header.expires();
    header.lastModified();
    header.responseTime();
    header.saveTime();
    header.charset();
    header.location();
    HttpResponseHeader merged;
    merged.merge(header);
    merged.toText();
    merged.toJson();
    return {};
}

TEST(HeaderMutation, DamagedSideFilesReadBackWithoutFault) {
    const std::vector<test::Seed> seeds = {
        {"fresh",
         test::bytesOf("Tavix-Response-Code: 200\r\nContent-Type: text/javascript; charset=\"utf-8\"\r\n"
                       "Cache-Control: public, max-age=31536000, must-revalidate\r\n"
                       "Date: Mon, 14 Dec 2026 09:45:10 GMT\r\nExpires: Tue, 14 Dec 2027 09:45:10 GMT\r\n"
                       "Last-Modified: Sunday, 13-Dec-26 08:00:00 GMT\r\nTavix-Response-Time: 1796982310\r\n"
                       "Tavix-Save-Time: 1796982311\r\nETag: \"5f1-abc\"\r\n")},
        {"redirect",
         test::bytesOf("Tavix-Response-Code: 302\r\nLocation: /game/v2/index.html\r\nPragma: no-cache\r\n"
                       "Date: Thu Dec 10 07:00:00 2026\r\nContent-Length: 0\r\n")},
    };
    test::checkMutants(seeds, {}, 1000, readAsTheCacheDoes);
}

}  // namespace
}  // namespace tavix
