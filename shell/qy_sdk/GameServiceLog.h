#pragma once

#include <source_location>
#include <string>

#include "oskit/foundation/Value.h"

// The game-service client's debug line: "<object file:function(line)> \n\nmessage\n\n".
void gameServiceLog(const void* object, const std::string& message,
                    std::source_location where = std::source_location::current());

// `value` as a log line may show it: every member whose key names a token ("token", "user_token",
// "chl_token", "QYToken" ...) is masked, at any depth.
oskit::Value maskedForLog(const oskit::Value& value);
