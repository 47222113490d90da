/*
 * Gathers facts about the machine and user (vendor, kernel, languages, memory, processors), turns
 * POSIX locale names into BCP 47 language tags, and keeps a per-data-directory vendor identifier.
 * DeviceFacts::current() reads the system once under a mutex and caches the result; setCurrent and
 * resetCurrent replace or clear that cache. vendorIdentifier() first reads a UUID file in the
 * app's data directory. If there is none, it makes a random version-4 UUID and stores it with a
 * temporary file and a hard link, so that the first writer's value wins when processes race.
 */
#include "oskit/app/DeviceFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/AsciiClass.h"

namespace oskit {

namespace {

// Returns an empty string when the text is all whitespace.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// An empty string fails, so a missing locale part never counts as alphabetic or numeric.
bool allOf(const std::string& text, bool (*test)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A missing or unreadable file leaves `line` empty, so the result is "".
std::string readFirstLine(const char* path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return trim(line);
}

// The locale that message texts follow, as glibc picks it.
std::string messagesLocale() {
    // The first non-empty variable wins, matching glibc's order: LC_ALL overrides LC_MESSAGES,
    // which overrides LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = environment(name);
        if (!value.empty()) {
            return value;
        }
    }
    return {};
}

bool isPosixLocale(const std::string& locale) {
    // Codeset and modifier are ignored, so "C.UTF-8" counts as POSIX, and so does an empty locale.
    const std::string base = locale.substr(0, locale.find_first_of(".@"));
    return base.empty() || base == "C" || base == "POSIX";
}

std::mutex g_factsMutex;
std::optional<DeviceFacts> g_currentFacts;

// A version-4 UUID in upper case (as NSUUID's UUIDString), from /dev/urandom.
std::string makeUuid() {
    unsigned char bytes[16] = {};
    bool filled = false;
    // If the read is short or fails, the bytes come from std::random_device instead.
    if (int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC); fd >= 0) {
        filled = ::read(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
        ::close(fd);
    }
    if (!filled) {
        std::random_device device;
        for (auto& byte : bytes) {
            byte = static_cast<unsigned char>(device());
        }
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 dashes and the terminating NUL make 37 characters.
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

bool isUuid(const std::string& text) {
    // Hex digits of either case are accepted, so a file written in lower case still reads back.
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !asciiIsHexDigit(text[i])) {
            return false;
        }
    }
    return true;
}

bool makeDirectories(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

std::string readUuidFile(const std::string& path) {
    std::string text = readFirstLine(path.c_str());
    return isUuid(text) ? text : std::string();
}

// Writes the identifier beside `path` with mode 0600 and links it into place; a file that appeared
// there meanwhile wins. Returns the identifier in the file (or `uuid` when nothing could be written).
std::string storeUuid(const std::string& path, const std::string& uuid) {
    // The process id in the name keeps two processes from writing the same temporary file.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return uuid;
    }
    ::fchmod(fd, 0600);
    const std::string line = uuid + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const bool closed = ::close(fd) == 0;
    std::string result = uuid;
    // link fails with EEXIST when another writer placed the file first, and that file's identifier
    // is kept. On success, or on any other failure, the temporary is unlinked and `uuid` is
    // returned.
    if (written && closed && ::link(temporary.c_str(), path.c_str()) != 0 && errno == EEXIST) {
        std::string existing = readUuidFile(path);
        if (!existing.empty()) {
            result = existing;
        } else if (::rename(temporary.c_str(), path.c_str()) == 0) {
            return uuid;  // an unreadable file was replaced; the temporary is gone
        }
    }
    ::unlink(temporary.c_str());
    return result;
}

}  // namespace

// Example: "sr_RS.UTF-8@latin" gives modifier "latin" and locale "sr_RS", so parts are [sr, RS],
// and the result is "sr-Latn-RS".
std::string localeToLanguageTag(const std::string& posixLocale) {
    std::string locale = trim(posixLocale);
    std::string modifier;
    if (const auto at = locale.find('@'); at != std::string::npos) {
        modifier = asciiLowered(locale.substr(at + 1));
        locale.resize(at);
    }
    if (const auto dot = locale.find('.'); dot != std::string::npos) {
        locale.resize(dot);
    }
    // An empty, C or POSIX locale maps to "en", and so does a language part that is not all
    // letters.
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return "en";
    }
    std::vector<std::string> parts;
    std::string part;
    for (char c : locale) {
        if (c == '_' || c == '-') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);

    std::string language = asciiLowered(parts[0]);
    if (!allOf(language, asciiIsAlpha)) {
        return "en";
    }
    static const std::map<std::string, std::string> legacyLanguages = {
        {"iw", "he"}, {"in", "id"}, {"ji", "yi"}};
    if (auto it = legacyLanguages.find(language); it != legacyLanguages.end()) {
        language = it->second;
    }

    std::string script;
    std::string region;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        // A four-letter part counts as a script only before any script or region. "uz_Cyrl_UZ"
        // gives "uz-Cyrl-UZ", while "uz_UZ_Cyrl" drops the script.
        if (script.empty() && region.empty() && p.size() == 4 && allOf(p, asciiIsAlpha)) {
            script = asciiUppered(p.substr(0, 1)) + asciiLowered(p.substr(1));
        } else if (region.empty() &&
                   ((p.size() == 2 && allOf(p, asciiIsAlpha)) || (p.size() == 3 && allOf(p, asciiIsDigit)))) {
            region = asciiUppered(p);
        }
    }
    // A script named in the locale takes precedence over one implied by the @modifier.
    if (script.empty()) {
        static const std::map<std::string, std::string> modifierScripts = {
            {"latin", "Latn"}, {"cyrillic", "Cyrl"}, {"devanagari", "Deva"}, {"arabic", "Arab"}};
        if (auto it = modifierScripts.find(modifier); it != modifierScripts.end()) {
            script = it->second;
        }
    }
    if (script.empty() && language == "zh") {
        // Chinese names its script, as iOS does: traditional in Taiwan, Hong Kong and Macau.
        script = (region == "TW" || region == "HK" || region == "MO") ? "Hant" : "Hans";
    }
    std::string tag = language;
    if (!script.empty()) {
        tag += "-" + script;
    }
    if (!region.empty()) {
        tag += "-" + region;
    }
    return tag;
}

DeviceFacts DeviceFacts::readFromSystem() {
    DeviceFacts facts;
    std::string vendor = readFirstLine("/sys/class/dmi/id/sys_vendor");
    // Without a DMI vendor file (such as in a container), the brand falls back to "Linux".
    facts.brand = vendor.empty() ? "Linux" : vendor;

    struct utsname names {};
    if (::uname(&names) == 0) {
        facts.model = names.machine;
        facts.systemName = names.sysname;
        facts.systemVersion = names.release;
    } else {
        facts.model = "unknown";
        facts.systemName = "Linux";
    }

    const std::string messages = messagesLocale();
    const std::string languageList = environment("LANGUAGE");
    // glibc ignores LANGUAGE while the messages locale is "C".
    if (!languageList.empty() && !isPosixLocale(messages)) {
        std::stringstream entries(languageList);
        std::string entry;
        while (std::getline(entries, entry, ':')) {
            if (!trim(entry).empty()) {
                facts.preferredLanguages.push_back(localeToLanguageTag(entry));
            }
        }
    }
    // With no usable LANGUAGE, the messages locale alone supplies the one tag.
    if (facts.preferredLanguages.empty()) {
        facts.preferredLanguages.push_back(localeToLanguageTag(messages));
    }
    // Duplicates are removed, keeping the first occurrence: "en_US:en_GB:en_US" gives ["en-US",
    // "en-GB"].
    std::vector<std::string> unique;
    for (const auto& tag : facts.preferredLanguages) {
        if (std::find(unique.begin(), unique.end(), tag) == unique.end()) {
            unique.push_back(tag);
        }
    }
    facts.preferredLanguages = std::move(unique);

    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // Memory is left at its default when sysconf cannot report pages or page size.
    if (pages > 0 && pageSize > 0) {
        facts.physicalMemoryBytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    // At least one processor is always reported.
    facts.processorCount = processors > 0 ? static_cast<int>(processors) : 1;
    return facts;
}

const DeviceFacts& DeviceFacts::current() {
    std::lock_guard lock(g_factsMutex);
    // The system is read lazily on first use; later calls return the cached facts until setCurrent
    // or resetCurrent.
    if (!g_currentFacts) {
        g_currentFacts = readFromSystem();
    }
    return *g_currentFacts;
}

void DeviceFacts::setCurrent(DeviceFacts facts) {
    std::lock_guard lock(g_factsMutex);
    g_currentFacts = std::move(facts);
}

void DeviceFacts::resetCurrent() {
    std::lock_guard lock(g_factsMutex);
    g_currentFacts.reset();
}

std::uint64_t residentMemoryBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    // The second field of statm is the resident size in pages; if it cannot be parsed, the result
    // is 0.
    if (!(statm >> size >> resident)) {
        return 0;
    }
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pageSize > 0 ? resident * static_cast<std::uint64_t>(pageSize) : 0;
}

std::string vendorIdentifier() {
    static std::mutex mutex;
    static std::map<std::string, std::string> byDirectory;
    const std::string directory = AppPaths::dataDirectory();
    // The lock is held across file creation, so two threads asking for the same directory get one
    // identifier. Results are cached per directory, so a changed data directory reads its own
    // file.
    std::lock_guard lock(mutex);
    if (auto it = byDirectory.find(directory); it != byDirectory.end()) {
        return it->second;
    }
    const std::string path = directory + "/vendor-identifier";
    std::string identifier = readUuidFile(path);
    if (identifier.empty()) {
        identifier = makeUuid();
        // If the directory cannot be made, a fresh UUID is still returned and cached for this
        // process but not written to disk.
        if (makeDirectories(directory)) {
            identifier = storeUuid(path, identifier);
        }
    }
    byDirectory[directory] = identifier;
    return identifier;
}

}  // namespace oskit
