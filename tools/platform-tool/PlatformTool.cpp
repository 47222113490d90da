/*
 * Implements the command line of tavix-platform-tool. It splits off --key, checks the word count
 * and reads the one input, from a file or standard input. It then hands the input to the SDK's
 * body coding or to its channel-configuration cipher. Results go to `out`, messages go to `err`,
 * and the return value is the exit status.
 */
#include "tools/platform-tool/PlatformTool.h"

#include "oskit/foundation/AtomicFile.h"
#include "oskit/foundation/KeyedArchive.h"
#include "oskit/foundation/PropertyList.h"
#include "oskit/foundation/ValueJson.h"
#include "platform_sdk/core/ChannelConfiguration.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/DecodeGzipBase64.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kUsage =
    "usage: tavix-platform-tool [--key TEXT] encode-body JSON-FILE | decode-body BODY-FILE |\n"
    "       encrypt-config PLIST-FILE OUT-FILE | decrypt-config CFG-FILE   (\"-\" is standard input)\n";

// Reads the whole input as bytes. "-" takes the rest of `in`, and a file is opened in binary mode
// so line endings stay as they are. Returns nullopt only when the file cannot be opened.
std::optional<std::string> readInput(const std::string& path, std::istream& in) {
    if (path == "-") {
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace

int runPlatformTool(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                    std::ostream& err) {
    std::vector<std::string> words;
    // The settings' key is the default, and each --key replaces it, so the last one wins. A
    // trailing --key with nothing after it is kept as a word and so fails the word count.
    std::string key = DVSettings::current().channelConfigKey;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--key" && i + 1 < arguments.size()) {
            key = arguments[++i];
        } else {
            words.push_back(arguments[i]);
        }
    }
    // encrypt-config takes an output file besides its input. Every other command, known or not,
    // needs exactly one input word.
    const std::size_t wanted = !words.empty() && words[0] == "encrypt-config" ? 3 : 2;
    if (words.size() != wanted) {
        err << kUsage;
        return 2;
    }
    const std::string& command = words[0];
    // The input is read before the command is matched, so an unknown command naming an unreadable
    // file reports the read and exits with 1.
    std::optional<std::string> input = readInput(words[1], in);
    if (!input) {
        err << "cannot read " << words[1] << "\n";
        return 1;
    }
    std::string reason;
    if (command == "encode-body") {
        std::optional<oskit::Value> value = oskit::valueFromJson(*input, {}, &reason);
        // codingJSON gives nullopt for a value it cannot encode, and that is reported as not an
        // object or array. `reason` is filled only by the JSON parse.
        std::optional<std::string> body = value ? DecodeGzipBase64::codingJSON(*value) : std::nullopt;
        if (!body) {
            err << "not a JSON object or array" << (reason.empty() ? "" : ": " + reason) << "\n";
            return 1;
        }
        out << *body;
        return 0;
    }
    if (command == "decode-body") {
        const oskit::Value value = DecodeGzipBase64::decodingJSON(*input);
        if (value.isAbsent()) {
            err << "not an encoded body\n";
            return 1;
        }
        // An absent value marks a failed decode. Otherwise value_or("") prints a bare newline when
        // the value has no JSON form.
        out << oskit::jsonFromValue(value).value_or("") << "\n";
        return 0;
    }
    if (command == "encrypt-config") {
        std::optional<oskit::Value> dictionary = oskit::propertyListFromBytes(*input, nullptr, &reason);
        std::optional<std::string> enciphered =
            dictionary && dictionary->isDictionary() ? ChannelConfiguration::encryptConfiguration(*dictionary, key)
                                                     : std::nullopt;
        if (!enciphered || !oskit::writeFileAtomically(words[2], *enciphered)) {
            err << "cannot make " << words[2] << " (the input must be a property-list dictionary and the key text "
                << "printable ASCII)\n";
            return 1;
        }
        return 0;
    }
    if (command == "decrypt-config") {
        std::optional<std::string> archive = ChannelConfiguration::decryptConfigurationBytes(*input, key);
        std::optional<oskit::Value> dictionary = archive ? oskit::unarchivedValue(*archive, &reason) : std::nullopt;
        if (!dictionary) {
            err << "not an enciphered configuration for this key" << (reason.empty() ? "" : ": " + reason) << "\n";
            return 1;
        }
        // allowFragments lets a value that is not a container print as JSON too.
        out << oskit::jsonFromValue(*dictionary, {.allowFragments = true}).value_or("") << "\n";
        return 0;
    }
    err << kUsage;
    return 2;
}
