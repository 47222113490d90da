/*
 * Writes rapidjson values as compact JSON through a Writer into a StringBuffer. The text is copied
 * out with its explicit size.
 */
#include "runtime/core/JsonText.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace tavix {

std::string jsonToString(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string jsonTextObject(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [name, text] : members) {
        // Explicit lengths are needed because a string_view need not end in a NUL. The writer
        // escapes each text as a JSON string.
        writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace tavix
