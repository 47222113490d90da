/*
 * Reads game.json lazily. The first getString calls load, which reads and parses the file once
 * into a document; the object keeps that document's allocator and source buffer. A missing, empty
 * or malformed file sets m_failed, so every later call returns at once without reading again.
 */
#include "runtime/services/requests/GameConfig.h"

#include <rapidjson/error/en.h>

#include "runtime/core/JsonText.h"
#include "runtime/core/Log.h"
#include "runtime/services/files/FileSystem.h"

namespace tavix {

namespace {

constexpr size_t kAllocatorChunk = 1024;

}  // namespace

GameConfig::GameConfig() : m_allocator(kAllocatorChunk), m_document(&m_allocator) {}

void GameConfig::load() {
    // A filled buffer or a recorded failure means the file was already handled. A parse error
    // leaves the buffer filled but also sets m_failed.
    if (!m_buffer.isEmpty() || m_failed) {
        return;
    }
    m_buffer = FileSystem::shared().readText("game.json", false);
    if (m_buffer.isEmpty()) {
        m_failed = true;
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(m_buffer.data()), m_buffer.size());
    rapidjson::ParseResult error;
    if (!parseJsonText(m_document, text, &error)) {
        // The termination code is logged as nesting deeper than kMaxJsonDepth; every other code is
        // logged with its message and byte offset.
        if (error.Code() == rapidjson::kParseErrorTermination) {
            logMessage(LogError, "game.json: nested deeper than %d levels", kMaxJsonDepth);
        } else {
            logMessage(LogError, "game.json: %s at %zu", rapidjson::GetParseError_En(error.Code()),
                       error.Offset());
        }
        m_failed = true;
    }
}

std::optional<std::string> GameConfig::getString(const char* name) {
    load();
    if (m_failed || !m_document.IsObject()) {
        return std::nullopt;
    }
    auto member = m_document.FindMember(name);
    if (member == m_document.MemberEnd() || !member->value.IsString()) {
        return std::nullopt;
    }
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

}  // namespace tavix
