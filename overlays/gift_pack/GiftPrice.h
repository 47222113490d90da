#pragma once

#include <string>

#include "oskit/foundation/Value.h"

// A pack's price as the rows show it and order it, exact: the price is read as money (a decimal
// text or a number in its shortest exact form, at most two fraction digits), never through a
// float. A price that is not money reads as 0.
namespace GiftPrice {

// What an order sends and a buy button shows: yuan with two fraction digits ("12.50", "30.00";
// "0.00" when not money), so the player reads the amount the payment will ask for.
std::string orderAmount(const oskit::Value& price);

}  // namespace GiftPrice
