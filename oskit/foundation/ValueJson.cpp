/*
 * Converts between Value and JSON text. Reading runs the nlohmann SAX parser over the text with a
 * ValueBuilder as its handler; the builder keeps a stack of open containers, attaches each
 * finished scalar or container to the one on top, and leaves the outermost value as its result.
 * Writing recurses through writeValue, which emits compact JSON without spaces, checks every
 * string and key as UTF-8 through writeString, and stops at the first value it cannot express.
 * Both entry points apply allowFragments to the top-level value and report failures through an
 * optional error string.
 */
#include "oskit/foundation/ValueJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

namespace oskit {

namespace {

using Json = nlohmann::json;

// Builds the Value as the parser walks the text; refuses nesting past the depth limit so hostile
// text cannot exhaust the stack or memory of later recursive walks.
class ValueBuilder {
public:
    // maxDepth bounds how many containers may be open at once; every callback returns false to
    // make the parser stop.
    explicit ValueBuilder(int maxDepth) : m_maxDepth(maxDepth) {}

    bool null() { return add(Value::null()); }
    bool boolean(bool value) { return add(Value(value)); }
    bool number_integer(Json::number_integer_t value) { return add(Value(static_cast<long long>(value))); }
    bool number_unsigned(Json::number_unsigned_t value) {
        return add(Value(static_cast<unsigned long long>(value)));
    }
    // The number's source text is ignored, and the parsed double is stored as it is.
    bool number_float(Json::number_float_t value, const Json::string_t&) { return add(Value(value)); }
    bool string(Json::string_t& value) { return add(Value(std::move(value))); }
    // Returning false aborts the parse if the parser ever reports binary data.
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(true); }
    // A key arrives just before its value, so it is parked on the top frame until add() uses it.
    bool key(Json::string_t& key) {
        m_frames.back().key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    // Keeps the parser's message so that valueFromJson can report it; returning false ends
    // parsing.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) {
        m_error = failure.what();
        return false;
    }

    // Moves the result out, so it yields the value only once.
    Value take() { return std::move(m_result); }
    const std::string& error() const { return m_error; }

private:
    // One open container: the value being filled, whether it is an object, and the key waiting for
    // its value.
    struct Frame {
        Value value;
        bool isObject = false;
        std::string key;
    };

    // With no open container the value is the whole document; otherwise it joins the top
    // container. JSON null arrives as Value::null(), not as Absent, so set keeps such keys, and a
    // repeated key replaces the earlier value at its first position.
    bool add(Value value) {
        if (m_frames.empty()) {
            m_result = std::move(value);
            return true;
        }
        Frame& top = m_frames.back();
        if (top.isObject) {
            top.value.mutableDictionary().set(std::move(top.key), std::move(value));
            // Cleared so that the moved-from key is in a known empty state for the next member.
            top.key.clear();
        } else {
            top.value.mutableArray().push_back(std::move(value));
        }
        return true;
    }

    bool open(bool isObject) {
        // The check runs before pushing, so at most maxDepth containers are open at once; e.g.
        // with maxDepth 2, [[1]] parses but [[[1]]] fails at the third bracket.
        if (static_cast<int>(m_frames.size()) >= m_maxDepth) {
            m_error = "nesting deeper than " + std::to_string(m_maxDepth) + " levels";
            return false;
        }
        Frame frame;
        frame.isObject = isObject;
        // Created empty up front so that an empty {} or [] still comes out as a dictionary or
        // array rather than as Absent.
        if (isObject) {
            frame.value.mutableDictionary();
        } else {
            frame.value.mutableArray();
        }
        m_frames.push_back(std::move(frame));
        return true;
    }

    bool close() {
        // Moved out before pop_back, since popping destroys the frame; the finished container then
        // joins its parent or becomes the result.
        Value done = std::move(m_frames.back().value);
        m_frames.pop_back();
        return add(std::move(done));
    }

    int m_maxDepth;
    std::vector<Frame> m_frames;
    Value m_result;
    std::string m_error;
};

// Length of the UTF-8 sequence at `text[i]`, 0 when it is not a well-formed one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    static const std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool writeString(std::string_view text, std::string& out) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        if (length > 1) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
        ++i;
    }
    out += '"';
    return true;
}

// Nesting is capped at 512 levels below the top so that writing cannot exhaust the stack; on any
// failure the message is left in error and out holds partial text.
bool writeValue(const Value& value, std::string& out, std::string& error, int depth) {
    if (depth > 512) {
        error = "nesting too deep";
        return false;
    }
    switch (value.type()) {
    case Value::Type::Null:
        out += "null";
        return true;
    case Value::Type::Bool:
        out += value.boolValue() ? "true" : "false";
        return true;
    case Value::Type::Integer:
        out += std::to_string(value.integerValue());
        return true;
    case Value::Type::Double:
        // JSON has no spelling for NaN or infinity.
        if (!std::isfinite(value.doubleValue())) {
            error = "Invalid number value (infinite or not a number) in JSON write";
            return false;
        }
        // describeDouble prints 1.0 as 1, so a double with no fraction comes back as an Integer
        // when read.
        out += describeDouble(value.doubleValue());
        return true;
    case Value::Type::String:
        if (!writeString(value.string(), out)) {
            error = "Unable to convert data to a string using the detected encoding";
            return false;
        }
        return true;
    case Value::Type::Array: {
        out += '[';
        bool first = true;
        for (const Value& item : value.array()) {
            if (!first) {
                out += ',';
            }
            first = false;
            if (!writeValue(item, out, error, depth + 1)) {
                return false;
            }
        }
        out += ']';
        return true;
    }
    case Value::Type::Dictionary: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.dictionary()) {
            if (!first) {
                out += ',';
            }
            first = false;
            if (!writeString(key, out)) {
                error = "Unable to convert data to a string using the detected encoding";
                return false;
            }
            out += ':';
            if (!writeValue(member, out, error, depth + 1)) {
                return false;
            }
        }
        out += '}';
        return true;
    }
    // Absent values and raw bytes have no JSON form.
    case Value::Type::Absent:
    case Value::Type::Data:
        error = "Invalid type in JSON write";
        return false;
    }
    return false;
}

}  // namespace

std::optional<Value> valueFromJson(std::string_view text, const JsonReadOptions& options, std::string* error) {
    ValueBuilder builder(options.maxDepth);
    // Strict mode makes any trailing text after the value an error, and comments are not accepted.
    const bool ok = Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true, false);
    if (!ok) {
        if (error) {
            *error = builder.error().empty() ? "The data is not in the correct format." : builder.error();
        }
        return std::nullopt;
    }
    Value result = builder.take();
    // Fragments are checked only after a successful parse, so a bare scalar is parsed in full
    // before it is refused.
    if (!options.allowFragments && !result.isArray() && !result.isDictionary()) {
        if (error) {
            *error = "JSON text did not start with array or object and option to allow fragments not set.";
        }
        return std::nullopt;
    }
    return result;
}

std::optional<std::string> jsonFromValue(const Value& value, const JsonWriteOptions& options, std::string* error) {
    std::string failure;
    // The top-level check comes before any writing, and on failure the partial text is dropped so
    // that only the message reaches the caller.
    if (!options.allowFragments && !value.isArray() && !value.isDictionary()) {
        failure = "Invalid top-level type in JSON write";
    } else {
        std::string out;
        if (writeValue(value, out, failure, 0)) {
            return out;
        }
    }
    if (error) {
        *error = failure;
    }
    return std::nullopt;
}

}  // namespace oskit
