/*
 * Reads typed members out of a dictionary and records the first type mismatch in a refusal string
 * shared by a reader and every reader made from it through object and objects. Each accessor goes
 * through member, which looks the key up, lets missing and null members through unchecked, and
 * refuses any other value that fails the accessor's predicate.
 */
#include "oskit/foundation/ValueReader.h"

#include <charconv>
#include <cmath>

namespace oskit {

namespace {

// Numbers count as text because text reads a member through its description form.
bool isText(const Value& value) {
    return value.isString() || value.isInteger() || value.isDouble();
}

bool isWholeNumber(const Value& value) {
    return wholeNumberOf(value).has_value();
}

// Text and numbers pass too; boolean reads them through boolValue.
bool isBoolean(const Value& value) {
    return value.isBool() || isText(value);
}

bool isObject(const Value& value) {
    return value.isDictionary();
}

bool isArray(const Value& value) {
    return value.isArray();
}

}  // namespace

const char* typeNameOf(const Value& value) {
    switch (value.type()) {
        case Value::Type::Absent:
            return "missing";
        case Value::Type::Null:
            return "null";
        case Value::Type::Bool:
            return "a boolean";
        case Value::Type::Integer:
        case Value::Type::Double:
            return "a number";
        case Value::Type::String:
            return "a text";
        case Value::Type::Data:
            return "data";
        case Value::Type::Array:
            return "an array";
        case Value::Type::Dictionary:
            return "an object";
    }
    return "?";
}

std::optional<std::int64_t> wholeNumberOf(const Value& value) {
    if (value.isInteger()) {
        return value.integerValue();
    }
    // A double counts only when it is finite, whole and below 2^63 in size: 3.0 gives 3, while 2.5
    // and 1e19 give nothing.
    if (value.isDouble()) {
        const double number = value.doubleValue();
        // 2^63 itself is out of range; every double below it in size is a whole int64 when it
        // has no fraction.
        if (!std::isfinite(number) || number != std::trunc(number) ||
            std::fabs(number) >= 9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    // Booleans, arrays, dictionaries, data, null and absent values give nothing.
    if (!value.isString()) {
        return std::nullopt;
    }
    const std::string& text = value.string();
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a minus but no plus: a leading '+' is refused like any other character.
    std::int64_t number = 0;
    // The whole text must be consumed: "-400" gives -400, "12a" stops early and " 12" fails at the
    // blank, so both give nothing; a value beyond 64 bits reports out of range.
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

ValueReader::ValueReader(const Value& object, std::string name)
    : ValueReader(object, std::move(name), std::make_shared<std::string>()) {}

// Readers made from this one are handed the same refusal pointer, so a refusal anywhere shows
// through all of them; a value that is neither absent nor a dictionary refuses here, e.g. "the
// reply is a number, not an object".
ValueReader::ValueReader(const Value& object, std::string name, std::shared_ptr<std::string> refusal)
    : m_value(object), m_name(std::move(name)), m_refusal(std::move(refusal)) {
    if (!m_value.isAbsent() && !m_value.isDictionary()) {
        refuse(m_name + " is " + typeNameOf(m_value) + ", not an object");
    }
}

// The string is written through the shared pointer, so a const reader can still refuse; only the
// first reason is kept.
void ValueReader::refuse(const std::string& why) const {
    if (m_refusal->empty()) {
        *m_refusal = why;
    }
}

// Null comes back as present without a type check, so accessors of plain values turn it into
// nothing while textValue and numberValue hand it on.
const Value* ValueReader::member(std::string_view key, bool (*fits)(const Value&),
                                 const char* typeName) const {
    const Value& value = m_value[key];
    if (value.isAbsent()) {
        return nullptr;
    }
    if (!value.isNull() && !fits(value)) {
        refuse(m_name + "." + std::string(key) + " is " + typeNameOf(value) + ", not " + typeName);
        return nullptr;
    }
    return &value;
}

std::optional<std::string> ValueReader::text(std::string_view key) const {
    const Value* value = member(key, isText, "a text");
    return value && !value->isNull() ? std::optional<std::string>(value->description()) : std::nullopt;
}

Value ValueReader::textValue(std::string_view key) const {
    const Value* value = member(key, isText, "a text");
    return value ? *value : Value();
}

std::optional<std::int64_t> ValueReader::wholeNumber(std::string_view key) const {
    const Value* value = member(key, isWholeNumber, "a whole number");
    // The predicate has already checked that wholeNumberOf succeeds; for null it gives nothing.
    return value ? wholeNumberOf(*value) : std::nullopt;
}

Value ValueReader::numberValue(std::string_view key) const {
    const Value* value = member(key, isText, "a number");
    return value ? *value : Value();
}

std::optional<bool> ValueReader::boolean(std::string_view key) const {
    const Value* value = member(key, isBoolean, "a boolean");
    return value && !value->isNull() ? std::optional<bool>(value->boolValue()) : std::nullopt;
}

ValueReader ValueReader::object(std::string_view key) const {
    const Value* value = member(key, isObject, "an object");
    // A missing, null or mistyped member gives a reader of an Absent value, which its constructor
    // does not refuse.
    return ValueReader(value && !value->isNull() ? *value : Value(), m_name + "." + std::string(key),
                       m_refusal);
}

std::optional<std::vector<ValueReader>> ValueReader::objects(std::string_view key) const {
    const Value* value = member(key, isArray, "an array");
    if (!value || value->isNull()) {
        return std::nullopt;
    }
    std::vector<ValueReader> readers;
    readers.reserve(value->count());
    const std::string prefix = m_name + "." + std::string(key) + "[";
    for (std::size_t i = 0; i < value->count(); ++i) {
        // One element that is not a dictionary makes the whole list nothing, naming it by index,
        // e.g. "the reply.items[2] is a text, not an object".
        if (!value->at(i).isDictionary()) {
            // The reader's constructor names the element and its type.
            ValueReader(value->at(i), prefix + std::to_string(i) + "]", m_refusal);
            return std::nullopt;
        }
        readers.push_back(ValueReader(value->at(i), prefix + std::to_string(i) + "]", m_refusal));
    }
    return readers;
}

std::optional<ValueArray> ValueReader::array(std::string_view key) const {
    const Value* value = member(key, isArray, "an array");
    return value && !value->isNull() ? std::optional<ValueArray>(value->array()) : std::nullopt;
}

}  // namespace oskit
