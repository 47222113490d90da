#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/Value.h"
#include "overlays/gift_pack/Biz.h"
#include "overlays/gift_pack/GiftReplies.h"
#include "shell/qy_sdk/QYNetWorkManager.h"

// What both gift shops send the operator's server, and how a reply reaches a shop.
namespace GiftRequests {

// Adds the values PreservationData keeps under `keys` to `body`, each under its own key; one never
// stored stays out.
void addStored(oskit::Value& body, std::initializer_list<const char*> keys);
// A body with the stored "server_id".
oskit::Value serverBody();
// A tab's request: the server and its activity type.
oskit::Value tabBody(std::int32_t acttype);
// The chest's claim of the free gift of activity type `acttype`.
oskit::Value freeGiftBody(std::int32_t acttype);
// The sponsorship pack's claim.
oskit::Value claimBody(const oskit::Value& activityId);
// The items of `items` that belong to pack `goodsid` and sit in none of the slots `chosen` (0: an
// empty slot), in their order.
std::vector<oskit::Value> candidates(const std::vector<oskit::Value>& items, std::int64_t goodsid,
                                     const std::int64_t (&chosen)[3]);
// `value`'s elements, none when it is not an array.
std::vector<oskit::Value> arrayOf(const oskit::Value& value);

// What the player is told when a request fails: the server could not be reached, or it answered
// with something that is no reply of its own (an error status, no JSON, no data).
constexpr const char* kUnreachable = "无法连接服务器";
constexpr const char* kServerError = "服务器错误";
inline const char* failureText(const oskit::net::HttpError& error) {
    return error.statusCode == 0 && error.code != oskit::net::URLErrorCannotDecodeContentData ? kUnreachable
                                                                                               : kServerError;
}

// The server's reason for refusing `reply`: its "msg", or kServerError when it gave none.
std::string refusalText(const ServerReply& reply);

// Posts `body` to `path`; `success` gets the "data" of a reply whose code is "1", `refused` is told
// of any other reply (with the server's reason) and `failed` of a transport failure (with what to
// tell the player), each only while the shop lives. A success whose data members are not of their
// types is a failure as an unreadable reply is. Failures are logged either way.
template <typename Shop>
void post(std::weak_ptr<Shop> weak, const char* path, const oskit::Value& body,
          std::function<void(Shop&, const oskit::Value&)> success,
          std::function<void(Shop&, const std::string&)> refused = {},
          std::function<void(Shop&, const char*)> failed = {}) {
    QYNetWorkManager::shareManager().post(
        path, body,
        [weak, path, success = std::move(success), refused = std::move(refused),
         failed](const ServerReply& reply) {
            const std::string wrong =
                reply.isSuccess() ? GiftReplies::refusal(path, reply.data()) : std::string();
            oskit::nsLogText(std::string("gift shop reply ") + path + " " + reply.codeText() +
                             (wrong.empty() ? "" : ", refused: " + wrong));
            auto shop = weak.lock();
            if (!shop) {
                return;
            }
            if (!wrong.empty()) {
                if (failed) {
                    failed(*shop, kServerError);
                }
            } else if (reply.isSuccess()) {
                success(*shop, reply.data());
            } else if (refused) {
                refused(*shop, refusalText(reply));
            }
        },
        // A copy, not a move: both handlers keep it, whichever is made first.
        [weak, path, failed](const oskit::net::HttpError& error, const oskit::Value&) {
            oskit::nsLogText(std::string("gift shop reply ") + path + " failed: " + error.text());
            auto shop = weak.lock();
            if (shop && failed) {
                failed(*shop, failureText(error));
            }
        });
}

// A tab's request: as post(), and a success without its "data" object is a failure too, so a tab
// never stays blank without the player being told why.
template <typename Shop>
void load(std::weak_ptr<Shop> weak, const char* path, const oskit::Value& body,
          std::function<void(Shop&, const oskit::Value&)> success,
          std::function<void(Shop&, const std::string&)> refused,
          std::function<void(Shop&, const char*)> failed) {
    post<Shop>(
        std::move(weak), path, body,
        [path, success = std::move(success), failed](Shop& shop, const oskit::Value& data) {
            if (data.isDictionary()) {
                success(shop, data);
                return;
            }
            oskit::nsLogText(std::string("gift shop: no data in the reply of ") + path);
            failed(shop, kServerError);
        },
        std::move(refused), failed);
}

// Orders through Biz; `paid` gets the reply, or `refused` is told the order came to nothing (the
// server refused it, or no usable reply came). The shop lives until then: the reply may come after
// it closed, and it still pays and waits for the payment's result.
template <typename Shop>
void order(std::shared_ptr<Shop> shop, const oskit::Value& activity, const oskit::Value& goods,
           const oskit::Value& amount, const std::string& subids,
           std::function<void(Shop&, const oskit::Value&)> paid, std::function<void(Shop&)> refused = {}) {
    std::shared_ptr<Shop> refusing = shop;
    Biz::sharedInstance().doGiftorider(
        activity, goods, amount, subids, nullptr,
        [shop = std::move(shop), paid = std::move(paid)](const oskit::Value& reply) { paid(*shop, reply); },
        [shop = std::move(refusing), refused = std::move(refused)](const oskit::Value&) {
            if (refused) {
                refused(*shop);
            }
        });
}

}  // namespace GiftRequests
