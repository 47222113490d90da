#pragma once

#include <string>
#include <vector>

#include "oskit/foundation/Value.h"

// A value in one line of the default log, as a server's reply is told there: a dictionary's scalar
// members as "{code: 1, msg: ok}" (at most eight, each text cut at 60 bytes, line breaks as
// spaces), a nested container as its size ("data: [3]", "user: {5}"), secrets masked as
// LogDescription masks them (`secretKeys` adds keys); anything else as its own text, cut and
// flattened the same way, and "none" for a missing value.
std::string logSummary(const oskit::Value& value, const std::vector<std::string>& secretKeys = {});
