/*
 * Writes a download's result as a JSON object. For logs, it parses that text, passes the url
 * string through oskit::urlForLog and writes the object again.
 */
#include "runtime/services/network/DownloadResultJson.h"

#include "oskit/foundation/UrlForLog.h"

#include <rapidjson/document.h>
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
    // The code is written as a 64-bit integer, so the value of any long fits.
    writer.Int64(code);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string downloadResultForLog(const std::string& json) {
    rapidjson::Document result;
    result.Parse(json.c_str(), json.size());
    // Text that fails to parse, is not an object, or has no string "url" is returned unchanged.
    const bool hasUrl = !result.HasParseError() && result.IsObject() && result.HasMember("url");
    if (!hasUrl || !result["url"].IsString()) {
        return json;
    }
    rapidjson::Value& url = result["url"];
    const std::string logged = oskit::urlForLog(std::string_view(url.GetString(), url.GetStringLength()));
    // Passing the allocator copies the text into the document, which keeps it apart from the local
    // string logged.
    url.SetString(logged.data(), static_cast<rapidjson::SizeType>(logged.size()), result.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    result.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace tavix
