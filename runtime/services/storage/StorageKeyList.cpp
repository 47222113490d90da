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
