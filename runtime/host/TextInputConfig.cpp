/*
 * Parses the script's JSON strings into the keyboard bar's options, an edit box request and a box
 * bound. Malformed or non-object JSON is read as an empty object, so each field falls back to an
 * empty string, 0, false or Done. Numbers are held to ranges: coordinates to ±1e6, font sizes to
 * 0..1000, and integers truncated to 32 bits.
 */
#include "runtime/host/TextInputConfig.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "oskit/foundation/AsciiCase.h"
#include "runtime/core/JsonText.h"

namespace tavix {

namespace {

// Box coordinates and sizes come from page styles: kept to a range a screen can use, so that a
// hostile value cannot ask the text system for an absurd font.
constexpr float kMostCoordinate = 1.0e6f;
constexpr float kMostFontSize = 1000.0f;

rapidjson::Document parseObject(const std::string& text) {
    rapidjson::Document document;
    if (!parseJsonText(document, text) || !document.IsObject()) {
        // Text such as "[1]" or "oops" becomes {}.
        document.SetObject();
    }
    return document;
}

const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string stringMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    // A non-string value such as 5 reads as an empty string.
    return value && value->IsString() ? std::string(value->GetString(), value->GetStringLength())
                                      : std::string();
}

// A number truncated toward zero and held to 32 bits.
int int32Of(double number) {
    // Before the cast, NaN gives 0 and clamping keeps out-of-range values defined: 1e12 gives
    // INT_MAX, and -3.7 gives -3.
    if (std::isnan(number)) {
        return 0;
    }
    const double limited =
        std::clamp(std::trunc(number), static_cast<double>(std::numeric_limits<int>::min()),
                   static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(limited);
}

int intMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    // A number written as a string, such as "12", reads as 0 here. TextInputConfig::parse reads
    // maxLength with its own string case.
    return value && value->IsNumber() ? int32Of(value->GetDouble()) : 0;
}

float floatMember(const rapidjson::Value& object, const char* name, float most) {
    const rapidjson::Value* value = member(object, name);
    // 2e6 becomes 1e6 and -2e6 becomes -1e6; a missing or non-number value gives 0.
    return value && value->IsNumber()
               ? static_cast<float>(std::clamp(value->GetDouble(), -double(most), double(most)))
               : 0.0f;
}

// true, any object or array, a non-zero number, or "YES" / "TRUE" in any case.
bool flagMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    if (!value) {
        return false;
    }
    if (value->IsBool()) {
        return value->GetBool();
    }
    if (value->IsObject() || value->IsArray()) {
        return true;
    }
    if (value->IsNumber()) {
        // 0.5 counts as set; only 0 counts as unset.
        return value->GetDouble() != 0;
    }
    if (value->IsString()) {
        const std::string_view text(value->GetString(), value->GetStringLength());
        // "yes" and "True" are set; "1" and "on" are not.
        return oskit::equalsIgnoringAsciiCase(text, "YES") || oskit::equalsIgnoringAsciiCase(text, "TRUE");
    }
    return false;
}

int confirmTypeOf(const std::string& name) {
    constexpr std::pair<const char*, int> kTypes[] = {{"next", TextInputConfig::Next},
                                                      {"search", TextInputConfig::Search},
                                                      {"go", TextInputConfig::Go},
                                                      {"send", TextInputConfig::Send}};
    for (const auto& [text, type] : kTypes) {
        // The match ignores case. An unknown or empty name gives Done.
        if (oskit::equalsIgnoringAsciiCase(name, text)) {
            return type;
        }
    }
    return TextInputConfig::Done;
}

}  // namespace

std::optional<TextInputConfig> TextInputConfig::parse(const std::string& text) {
    // Only empty text gives no config. Non-empty text that fails to parse still gives a config of
    // defaults.
    if (text.empty()) {
        return std::nullopt;
    }
    const rapidjson::Document root = parseObject(text);
    TextInputConfig config;
    config.defaultValue = stringMember(root, "defaultValue");
    config.multiple = flagMember(root, "multiple");
    config.confirmHold = flagMember(root, "confirmHold");
    const rapidjson::Value* maxLength = member(root, "maxLength");
    // An absent or non-number, non-string maxLength keeps the config's default.
    if (maxLength && maxLength->IsNumber()) {
        config.maxLength = int32Of(maxLength->GetDouble());
    } else if (maxLength && maxLength->IsString()) {
        // Read as atoi reads ("12abc" is 12, "abc" is 0), held to 32 bits.
        config.maxLength = int32Of(static_cast<double>(std::strtoll(maxLength->GetString(), nullptr, 10)));
    }
    config.confirmType = confirmTypeOf(stringMember(root, "confirmType"));
    return config;
}

EditBoxRequest EditBoxRequest::parse(const std::string& text) {
    const rapidjson::Document root = parseObject(text);
    EditBoxRequest request;
    request.inputType = stringMember(root, "inputType");
    request.text = stringMember(root, "text");
    request.textAlign = stringMember(root, "textAlign");
    request.x = floatMember(root, "x", kMostCoordinate);
    request.y = floatMember(root, "y", kMostCoordinate);
    request.w = floatMember(root, "w", kMostCoordinate);
    request.h = floatMember(root, "h", kMostCoordinate);
    // floatMember allows down to -1000, so a negative size is raised to 0 here.
    request.fontSize = std::max(0.0f, floatMember(root, "font_size", kMostFontSize));
    request.fontColor = intMember(root, "font_color");
    request.maxLength = intMember(root, "maxLength");
    request.returnType = intMember(root, "returnType");
    return request;
}

EditBoxBound EditBoxBound::parse(const std::string& text) {
    const rapidjson::Document root = parseObject(text);
    // The bound's fields, y then height, are read in declaration order; each falls back to 0 when
    // absent.
    return {floatMember(root, "y", kMostCoordinate), floatMember(root, "height", kMostCoordinate)};
}

}  // namespace tavix
