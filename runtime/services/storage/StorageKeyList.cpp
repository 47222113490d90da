#include "runtime/services/storage/StorageKeyList.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sys/stat.h>

#include <climits>

namespace tavix {

int storageFileKilobytes(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return kStorageUnknownSizeKilobytes;
    }
    const auto kilobytes = info.st_size / 1024;
    return kilobytes > INT_MAX ? INT_MAX : static_cast<int>(kilobytes);
}

std::uint64_t utf16Units(std::string_view utf8) {
    std::uint64_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes belong to the character their lead byte counted.
        units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string makeStorageKeyList(int currentSizeKilobytes, const std::vector<std::string>& keys) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("limitSize");
    writer.Int(kStorageLimitKilobytes);
    writer.Key("currentSize");
    writer.Int(currentSizeKilobytes);
    writer.Key("keys");
    writer.StartArray();
    for (const std::string& key : keys) {
        writer.String(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace tavix
