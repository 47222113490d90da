#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/ByteBuffer.h"
#include "runtime/services/files/UniqueFd.h"

namespace tavix {

enum RequestType : std::int32_t {
    GetToCache = 0,
    GetToFile = 1,
    GetToMemory = 2,
    Head = 3,
    Post = 4,
    Upload = 5,
    Put = 6,
    Other = 7,
};

// One request as a caller hands it to Network.
struct RequestInfo {
    // Replaced by Network with the resolved URL, later by a redirect's target.
    std::string url;
    std::int32_t type = GetToCache;
    // Complete header lines: name ": " value.
    std::vector<std::string> headers;
    // Sent for POST, PUT and other methods; for an upload, the form data as a JSON object text.
    ByteBuffer body;
    // Memory types: the listener wants binary data rather than text.
    bool binary = false;
    // File types: the caller reads the file whole into memory (a page, a script), so its body is
    // bounded by maxMemoryBody as a memory type's is.
    bool readWhole = false;
    // Milliseconds without data before the request times out; 0 takes Network's default.
    std::uint64_t timeout = 0;
    // Set by Network: milliseconds to connect (0: curl's own limit), milliseconds for the whole
    // transfer (0: no limit), and the most bytes a memory type keeps of its body.
    std::uint64_t connectTimeout = 0;
    std::uint64_t totalTimeout = 0;
    std::uint64_t maxMemoryBody = UINT64_MAX;
    // An explicit file for the response; for an upload, the file sent.
    std::string savePath;
    // Whether savePath is a path the game chose: it is then opened by walking from the game's
    // roots, never by name, so that a link swapped in after the check cannot lead out of them.
    bool gamePath = false;
    // An upload of a game's file: the file the check opened, which is the one sent.
    std::shared_ptr<UniqueFd> uploadFile;
    // The form field name of an upload's file.
    std::string uploadName;
    // The method text of type Other ("DELETE", "PATCH" ...).
    std::string method;

    bool isFileType() const { return type == GetToCache || type == GetToFile; }

    // Appends "name: value" for each member of a JSON object text, in document order. String
    // values are used as they are, numbers and booleans as their JSON text; other values and
    // texts that are not an object add nothing.
    static void setHeadersFromJson(RequestInfo& info, std::string_view jsonText);
};

}  // namespace tavix
