#include "shell/ShellRecords.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "oskit/foundation/ValueJson.h"
#include "shell/qy_sdk/ShellNotifications.h"

namespace ShellRecords {

namespace {

// Rows of (record member, the game's member); an empty source marks a fixed value.
struct Row {
    const char* member;
    const char* source;
    const char* fixed = nullptr;
};

constexpr Row kOrderRows[] = {
    {"chl_uid", "uid"},
    {"cp_orderid", "cp_orderid"},
    {"server_id", "server_id"},
    {"server_name", "server_name"},
    {"role_id", "role_id"},
    {"role_name", "role_name"},
    {"role_balance", nullptr, "0"},
    {"role_level", "role_level"},
    {"vip_level", "role_vip_level"},
    {"party_name", nullptr, ""},
    {"amount", "amount"},
    {"coin", nullptr, "0"},
    {"goods_id", "goods_id"},
    {"goods_name", "goods_name"},
    {"goods_num", "goods_num"},
    {"goods_desc", "goods_name"},
    {"extra", "cp_orderid"},
};

// "type" is written separately, as the decimal text of its integer value.
constexpr Row kRoleRows[] = {
    {"server_id", "server_id"},
    {"server_name", "server_name"},
    {"role_id", "role_id"},
    {"role_name", "role_name"},
    {"role_level", "role_level"},
    {"role_time", "role_time"},
    {"vip_level", "role_vip_level"},
    {"party_id", "party_id"},
    {"party_name", "party_name"},
    {"role_gender", "role_gender"},
    {"role_power", "role_power"},
    {"role_balance", nullptr, "0"},
    {"party_roleid", "party_roleid"},
    {"party_rolename", "party_rolename"},
    {"profession", "profession"},
    {"profession_id", "profession_id"},
    {"friendlist", "friendlist"},
};

// Members without which the server cannot place the order or the role.
constexpr const char* kOrderNeeds[] = {"cp_orderid", "amount", "goods_name", "server_id", "role_id"};
constexpr const char* kRoleNeeds[] = {"server_id", "role_id"};

std::optional<oskit::Value> parseObject(const std::string& text, std::string* error) {
    std::string reason;
    std::optional<oskit::Value> value = oskit::valueFromJson(text, {}, &reason);
    if (!value) {
        if (error) {
            *error = "not JSON (" + reason + ")";
        }
        return std::nullopt;
    }
    if (!value->isDictionary()) {
        if (error) {
            *error = "not a JSON object";
        }
        return std::nullopt;
    }
    return value;
}

// A member is there when it is a text or a number; null or an empty text counts as missing.
bool present(const oskit::Value& value) {
    return value.isNumber() || (value.isString() && !value.string().empty());
}

template <std::size_t N>
bool hasAll(const oskit::Value& object, const char* const (&needs)[N], std::string* error) {
    for (const char* need : needs) {
        if (!present(object[need])) {
            if (error) {
                *error = std::string("no \"") + need + "\"";
            }
            return false;
        }
    }
    return true;
}

// The one member that is a list by nature (the role's friends); every other copied member must be
// a text or a number: a list or a dictionary there would go to the server, and a role's fields are
// stored and sent again with every overlay request.
constexpr std::string_view kListMember = "friendlist";

template <std::size_t N>
bool scalarsOnly(const oskit::Value& object, const Row (&rows)[N], std::string* error) {
    for (const Row& row : rows) {
        if (!row.source || row.member == kListMember) {
            continue;
        }
        const oskit::Value& value = object[row.source];
        if (value.isArray() || value.isDictionary() || value.isData()) {
            if (error) {
                *error = std::string("\"") + row.source + "\" is not a text or a number";
            }
            return false;
        }
    }
    return true;
}

template <std::size_t N>
void fill(oskit::Value& record, const oskit::Value& object, const Row (&rows)[N]) {
    for (const Row& row : rows) {
        if (row.source) {
            const oskit::Value& source = object[row.source];
            // JSON null stands for a missing member, as a missing member is left out.
            if (!source.isAbsent() && !source.isNull()) {
                record.set(row.member, source);
            }
        } else {
            record.set(row.member, row.fixed);
        }
    }
}

}  // namespace

std::optional<oskit::Value> makeOrderRequest(const std::string& payValue, std::string* error) {
    std::optional<oskit::Value> object = parseObject(payValue, error);
    if (!object || !hasAll(*object, kOrderNeeds, error) || !scalarsOnly(*object, kOrderRows, error)) {
        return std::nullopt;
    }
    oskit::Value record = oskit::Value::dictionary({});
    fill(record, *object, kOrderRows);
    return record;
}

std::optional<oskit::Value> makeRoleReport(const std::string& roleValue, std::string* error) {
    std::optional<oskit::Value> object = parseObject(roleValue, error);
    if (!object || !hasAll(*object, kRoleNeeds, error) || !scalarsOnly(*object, kRoleRows, error)) {
        return std::nullopt;
    }
    oskit::Value record = oskit::Value::dictionary({});
    record.set("type", std::to_string((*object)["type"].intValue()));
    fill(record, *object, kRoleRows);
    return record;
}

std::string makeLoginMessage(const oskit::Value& loginInfo, const oskit::Value& enableActivity,
                             const oskit::Value& enableSource) {
    const oskit::Value& uid = loginInfo["uid"];
    const oskit::Value& token = loginInfo["token"];
    const bool loggedIn = LoginCallBackInfo::succeeded(loginInfo);
    oskit::Value message = oskit::Value::dictionary({});
    message.set("uid", loggedIn ? uid.description() : std::string());
    message.set("token", loggedIn ? token.description() : std::string());
    message.set("params", oskit::Value::dictionary({{"show_activity", enableActivity.description()},
                                                    {"show_source", enableSource.description()}}));
    if (!loggedIn) {
        message.set("code", loginInfo["code"].isAbsent() ? oskit::Value("") : loginInfo["code"]);
        message.set("msg", loginInfo["msg"].isAbsent() ? oskit::Value("") : loginInfo["msg"]);
    }
    // Texts that are not UTF-8 make the writer refuse; the message then says only that it failed.
    std::optional<std::string> text = oskit::jsonFromValue(message);
    return text ? *text : std::string(R"({"uid":"","token":"","params":{},"code":"","msg":"bad login reply"})");
}

std::string makeOrderResultMessage(const oskit::Value& result) {
    const bool paid = !result["code"].isAbsent() && result["code"].intValue() == 0;
    oskit::Value message = oskit::Value::dictionary({{"code", paid ? 0 : 1}});
    for (const char* key : {"msg", "cp_orderid", "orderID", "cpOrderID", "amount"}) {
        if (!result[key].isAbsent() && !result[key].isNull()) {
            message.set(key, result[key].description());
        }
    }
    std::optional<std::string> text = oskit::jsonFromValue(message);
    return text ? *text : std::string(paid ? R"({"code":0})" : R"({"code":1})");
}

std::string maskedLoginMessage(const std::string& message) {
    std::optional<oskit::Value> value = oskit::valueFromJson(message);
    if (!value || !value->isDictionary()) {
        return "(unreadable login message)";
    }
    if (present((*value)["token"])) {
        value->set("token", "***");
    }
    std::optional<std::string> text = oskit::jsonFromValue(*value);
    return text ? *text : std::string("(unreadable login message)");
}

}  // namespace ShellRecords
