#pragma once

#include <optional>
#include <string>

#include "oskit/foundation/Value.h"

// What the shell makes of the game's bridge values and sends back to the game.
namespace ShellRecords {

// The order record for the game-service client from the game's "pay" value: the game's members
// renamed and the fixed ones added. None, with the reason in `error`, when the value is not a JSON
// object or lacks a member no order can do without.
std::optional<oskit::Value> makeOrderRequest(const std::string& payValue, std::string* error = nullptr);

// The role record from the game's "reportRole" value, on the same terms.
std::optional<oskit::Value> makeRoleReport(const std::string& roleValue, std::string* error = nullptr);

// The value of "goToLogin": {"uid","token","params":{"show_activity","show_source"}}, written by a
// JSON writer. uid and token are written as the text forms of the login result's values, the two
// switches as the text forms of the init result's ("(null)" when it had none). A failed login
// (code other than "1", or no uid or token) gives empty uid and token and adds the result's "code"
// and "msg", so the game can tell it from a login.
std::string makeLoginMessage(const oskit::Value& loginInfo, const oskit::Value& enableActivity,
                             const oskit::Value& enableSource);

// The value of "creatOrderCallBack" for the game, from an order's result: a JSON object with
// "code" (the number 0 paid, 1 not) and, when the result has them, the texts "msg", "cp_orderid"
// (the game's order id), "orderID" (the channel's), "cpOrderID" (the operator's) and "amount".
std::string makeOrderResultMessage(const oskit::Value& result);

// The same text with the token's value replaced by "***", for the log.
std::string maskedLoginMessage(const std::string& message);

}  // namespace ShellRecords
