/*
 * Builds the JSON texts that the fs tasks hand to scripts, each with its own rapidjson writer over
 * a fresh string buffer. Stat objects are first written as separate texts. statListText then
 * splices them in as raw values, so a stat list is a flat array that alternates name strings and
 * stat objects.
 */
#include "runtime/services/fs/FsResultText.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace tavix {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void writeString(Writer& writer, const std::string& text) {
    // The explicit length lets a name with embedded NUL bytes be written whole and escaped instead
    // of cut short.
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

std::string textOf(const rapidjson::StringBuffer& buffer) {
    // The text is built from GetSize rather than by searching for a terminator, so it keeps
    // everything the writer produced.
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

std::string statObjectText(const FsStat& stat) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("mode");
    writer.Int64(stat.mode);
    writer.Key("size");
    writer.Int64(stat.size);
    writer.Key("lastAccessedTime");
    writer.Int64(stat.lastAccessedTime);
    writer.Key("lastModifiedTime");
    writer.Int64(stat.lastModifiedTime);
    writer.EndObject();
    return textOf(buffer);
}

std::string statListText(const std::vector<std::pair<std::string, std::string>>& entries) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartArray();
    for (const auto& [name, stat] : entries) {
        writeString(writer, name);
        // RawValue inserts the stat text as given without parsing it. It must already be one JSON
        // object, such as statObjectText returns.
        writer.RawValue(stat.data(), stat.size(), rapidjson::kObjectType);
    }
    writer.EndArray();
    return textOf(buffer);
}

std::string directoryListText(const std::vector<std::string>& names) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartArray();
    for (const std::string& name : names) {
        writeString(writer, name);
    }
    writer.EndArray();
    return textOf(buffer);
}

std::string savedFileListText(const std::vector<SavedFile>& files) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartArray();
    for (const SavedFile& file : files) {
        writer.StartObject();
        writer.Key("filePath");
        writeString(writer, file.filePath);
        writer.Key("size");
        writer.Int64(file.size);
        writer.Key("createTime");
        writer.Int64(file.createTime);
        writer.EndObject();
    }
    writer.EndArray();
    return textOf(buffer);
}

}  // namespace tavix
