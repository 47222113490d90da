#pragma once

#include <source_location>
#include <string>

// The game-service client's debug line: "<object file:function(line)> \n\nmessage\n\n".
void gameServiceLog(const void* object, const std::string& message,
                    std::source_location where = std::source_location::current());
