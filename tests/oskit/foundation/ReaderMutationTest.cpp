// Damaged input through the readers of what games, servers and stored files give the app: JSON
// (bridge messages, server replies), gzip bodies, property lists and keyed archives read back. Every
// mutant of a real seed must read or be refused with a reason; never a crash, an over-read, a leak
// or unbounded recursion (the sanitizer build checks those).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "oskit/foundation/Gzip.h"
#include "oskit/foundation/KeyedArchive.h"
#include "oskit/foundation/PropertyList.h"
#include "oskit/foundation/ValueJson.h"
#include "tests/support/Mutations.h"

namespace oskit {
namespace {

using tavix::test::Bytes;
using tavix::test::Edit;

std::string_view textOf(const Bytes& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A value read back must write out again (or be refused as text JSON cannot hold): the walk over
// it touches every node the reader made.
std::string checkJson(const Bytes& bytes) {
    std::string error;
    std::optional<Value> value = valueFromJson(textOf(bytes), {}, &error);
    if (!value) {
        return error.empty() ? "refused without a reason" : "";
    }
    if (!value->isArray() && !value->isDictionary()) {
        return "a fragment was accepted";
    }
    jsonFromValue(*value);
    return {};
}

std::string checkGzip(const Bytes& bytes) {
    constexpr size_t kLimit = 1 << 16;
    std::optional<std::string> inflated = inflateZlibOrGzip(textOf(bytes), kLimit);
    return inflated && inflated->size() > kLimit ? "inflated past the limit" : "";
}

std::string checkPropertyList(const Bytes& bytes) {
    std::string error;
    std::optional<Value> value = propertyListFromBytes(textOf(bytes), nullptr, &error);
    if (!value) {
        return error.empty() ? "refused without a reason" : "";
    }
    propertyListBytes(*value, PropertyListFormat::Binary);
    return {};
}

std::string checkArchive(const Bytes& bytes) {
    std::string error;
    std::optional<Value> value = unarchivedValue(textOf(bytes), &error);
    if (!value) {
        return error.empty() ? "refused without a reason" : "";
    }
    archivedData(*value);
    return {};
}

// A reader and the seeds it is fed, with the cases mutation once found in them.
struct Family {
    const char* name;
    std::function<std::string(const Bytes&)> check;
    std::vector<tavix::test::Seed> seeds;
    std::vector<tavix::test::Regression> regressions = {};
};

Value sampleRecord() {
    return Value::dictionary({
        {"uid", "10086"},
        {"token", "e3b0c44298fc1c149afbf4c8996fb924"},
        {"amount", "6.00"},
        {"level", 12},
        {"ratio", 0.5},
        {"on", true},
        {"bytes", Value::data(std::string("\0\1\2\xff", 4))},
        {"list", Value::array({"a", 2, Value::dictionary({{"deep", Value::array({1, 2, 3})}})})},
    });
}

std::vector<Family> families() {
    using tavix::test::bytesOf;
    const std::string payOrder =
        R"({"uid":"10086","role_id":"r1","role_name":"星星","server_id":"1","server_name":"一区","cp_orderid":"SC1-1",)"
        R"("game_orderid":"SC1-1","amount":"6.00","goods_id":"stars60","goods_name":"60 stars","goods_num":"1"})";
    const std::string bridge =
        R"({"functionName":"pay","value":")" + std::string("{\\\"amount\\\":\\\"6.00\\\"}") + "\"}";
    const std::string operatorReply =
        R"({"code":0,"msg":"ok","data":{"order_id":"2026121400001","amount":"6.00","ext":[1,2.5e3,-7,null,true,false,{}]}})";
    const std::string platformReply =
        R"({"state":1,"msg":"登录成功","data":{"uid":10086,"sub":[{"id":1,"name":"主号"},{"id":2,"name":"\u5c0f\u53f7"}]}})";
    std::vector<Family> out;
    out.push_back({"json",
                   checkJson,
                   {{"pay-order", bytesOf(payOrder)},
                    {"bridge", bytesOf(bridge)},
                    {"operator-reply", bytesOf(operatorReply)},
                    {"platform-reply", bytesOf(platformReply)},
                    {"nested", bytesOf(std::string(200, '[') + "1" + std::string(200, ']'))}}});
    out.push_back({"gzip",
                   checkGzip,
                   {{"reply.gz", bytesOf(*gzipCompress(operatorReply + platformReply + payOrder))},
                    {"spaces.gz", bytesOf(*gzipCompress(std::string(20000, ' ')))}}});
    out.push_back(
        {"plist",
         checkPropertyList,
         {{"record.bplist", bytesOf(*propertyListBytes(sampleRecord(), PropertyListFormat::Binary))},
          {"record.xml", bytesOf(*propertyListBytes(sampleRecord(), PropertyListFormat::Xml))}},
         // A dictionary key pointed at a UTF-16 string with a NUL inside: libplist asserted and aborted.
         {{"record.bplist",
           {{Edit::Kind::FlipBit, 152, 6, 0},
            {Edit::Kind::FlipBit, 22, 3, 0},
            {Edit::Kind::Put16LE, 74, 0, 0}}}}});
    out.push_back({"archive", checkArchive, {{"record.archive", bytesOf(*archivedData(sampleRecord()))}}});
    return out;
}

TEST(ReaderMutation, DamagedJsonGzipPropertyListsAndArchivesReadOrAreRefused) {
    for (const Family& family : families()) {
        SCOPED_TRACE(family.name);
        tavix::test::checkMutants(family.seeds, family.regressions, 400, family.check);
    }
}

}  // namespace
}  // namespace oskit
