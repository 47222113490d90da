#pragma once

#include <optional>
#include <string>

#include <rapidjson/document.h>

#include "runtime/core/ByteBuffer.h"

namespace tavix {

// The launch package's "game.json", read at most once, on the first question asked of it.
class GameConfig {
public:
    GameConfig();
    GameConfig(const GameConfig&) = delete;
    GameConfig& operator=(const GameConfig&) = delete;

    // The text of a top-level member; none when the file is missing, empty or not JSON, and when
    // the member is absent or not a string.
    std::optional<std::string> getString(const char* name);
    bool failed() const { return m_failed; }

private:
    void load();

    bool m_failed = false;
    rapidjson::MemoryPoolAllocator<> m_allocator;
    rapidjson::Document m_document;
    ByteBuffer m_buffer;
};

}  // namespace tavix
