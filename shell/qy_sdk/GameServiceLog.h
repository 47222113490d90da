#pragma once

#include <string>

// The game-service client's log line: what happened, in one line (the object that logs is kept for
// the callers' sake, not printed).
void gameServiceLog(const void* object, const std::string& message);
