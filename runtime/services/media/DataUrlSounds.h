#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavix {

// Sounds a game gives as data: URLs. The engine decodes and streams sounds from files, so each
// distinct sound is decoded from its URL once and kept as a file of its own in a private folder
// (mode 0700) that lives as long as this object.
class DataUrlSounds {
public:
    // A larger sound is refused before anything is decoded (a data: URL is outside input).
    static constexpr std::size_t kMaxBytes = 32u << 20;

    DataUrlSounds() = default;
    ~DataUrlSounds();
    DataUrlSounds(const DataUrlSounds&) = delete;
    DataUrlSounds& operator=(const DataUrlSounds&) = delete;

    static bool isDataUrl(const std::string& text);
    // The bytes of a "data:[type][;base64],payload" URL (base64 or percent-encoded); false when
    // the URL is malformed, empty or larger than kMaxBytes.
    static bool decode(const std::string& url, std::string* bytes);

    // The file holding the sound of `url`; "" when the URL does not decode or the file cannot be
    // written.
    std::string pathOf(const std::string& url);

private:
    bool makeFolder();

    std::string m_folder;
    // Files by the hash of their bytes; equal hashes are told apart by content.
    std::unordered_map<std::size_t, std::vector<std::string>> m_files;
    std::size_t m_count = 0;
};

}  // namespace tavix
