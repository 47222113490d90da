#include "runtime/services/network/DownloadResultJson.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace tavix {

std::string makeDownloadResultJson(const std::string& url, const std::string& path, long code) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("url");
    writer.String(url.data(), static_cast<rapidjson::SizeType>(url.size()));
    writer.Key("path");
    writer.String(path.data(), static_cast<rapidjson::SizeType>(path.size()));
    writer.Key("code");
    writer.Int64(code);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace tavix
