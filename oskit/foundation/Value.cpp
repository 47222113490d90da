/*
 * Implements Value and ValueDictionary. Value is a tagged variant whose alternatives follow the
 * Type enum in order, so type() is simply the variant index. ValueDictionary is an
 * insertion-ordered vector of entries with a hash index from each key to its position. Containers
 * sit behind shared_ptr, so copies share them, and the mutable accessors clone a shared container
 * before handing out a reference; every change therefore goes through mutableArray or
 * mutableDictionary. Accessors of the wrong type return static empty objects or a static Absent
 * value instead of failing, and the free functions read text as numbers or booleans and print
 * values for description().
 */
#include "oskit/foundation/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace oskit {

namespace {

// Returned by reference from string() and bytes() for values of other types, so it must outlive
// every caller; a function-local static is built once, on first use.
const std::string& emptyString() {
    static const std::string empty;
    return empty;
}

// Static so that operator[] and at() can hand back a reference even when nothing was found.
const Value& absentValue() {
    static const Value absent;
    return absent;
}

// The same six characters that C isspace accepts in the default locale, checked without any locale
// lookup.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Leading blanks skipped; the position of the first other character.
std::size_t skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    return i;
}

// Converts a double to Int by truncating toward zero, saturating outside the range and mapping NaN
// to 0, so the cast at the end never receives a value it cannot hold.
template <typename Int>
Int clampedInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // For int64 the maximum converted to double rounds up to 2^63, so >= also catches 2^63 itself,
    // which the final cast could not represent; e.g. 1e19 gives INT64_MAX.
    if (value >= static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    return static_cast<Int>(value);
}

// Whether a text prints bare in a container description; anything else is quoted.
bool printsBare(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '.' || c == '$' || c == '/' || c == ':';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// Wraps any text that is not bare in double quotes, backslash-escaping quotes and backslashes and
// writing a newline as \n; e.g. say hi gets quotes around it, and an empty text becomes just a
// pair of quotes.
std::string quotedIfNeeded(const std::string& text) {
    if (printsBare(text)) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

// Declared ahead because memberText and describeInto call each other for nested containers.
void describeInto(const Value& value, int indent, std::string& out);

// Strings inside containers are quoted as needed, unlike a top-level string, whose description is
// the raw text; every other member prints as describeInto writes it.
std::string memberText(const Value& value, int indent) {
    if (value.isString()) {
        return quotedIfNeeded(value.string());
    }
    std::string text;
    describeInto(value, indent, text);
    return text;
}

// Writes an array as a parenthesised list and a dictionary as braced key = value; pairs, one
// member per line. Members are indented four spaces per level, and the closing bracket sits at the
// caller's level; e.g. an array of 1 and the text a b at level 0 gives the lines (, then four
// spaces and 1 with a comma, then four spaces and the quoted a b, then ).
void describeInto(const Value& value, int indent, std::string& out) {
    const std::string pad(static_cast<std::size_t>(indent) * 4, ' ');
    const std::string inner(static_cast<std::size_t>(indent + 1) * 4, ' ');
    if (value.isArray()) {
        out += "(\n";
        const ValueArray& items = value.array();
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += inner + memberText(items[i], indent + 1);
            // Commas separate elements, so none follows the last one, whereas every dictionary
            // entry ends with a semicolon.
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        out += pad + ")";
        return;
    }
    if (value.isDictionary()) {
        out += "{\n";
        for (const auto& [key, member] : value.dictionary()) {
            out += inner + quotedIfNeeded(key) + " = " + memberText(member, indent + 1) + ";\n";
        }
        out += pad + "}";
        return;
    }
    // Reached only for scalars: description() sends containers back into this function, so the two
    // never loop on the same value.
    out += value.description();
}

}  // namespace

// Values up to INT64_MAX stay integers; e.g. 2^63 is stored as the double 9223372036854775808.
Value::Value(unsigned long value) {
    if (value > static_cast<unsigned long>(std::numeric_limits<std::int64_t>::max())) {
        m_storage = static_cast<double>(value);
    } else {
        m_storage = static_cast<std::int64_t>(value);
    }
}

Value::Value(unsigned long long value) : Value(static_cast<unsigned long>(value)) {}

Value::Value(ValueArray array) : m_storage(std::make_shared<ValueArray>(std::move(array))) {}

Value::Value(ValueDictionary dictionary) : m_storage(std::make_shared<ValueDictionary>(std::move(dictionary))) {}

// The default constructor leaves the monostate, which is Absent, so Null has to be set explicitly.
Value Value::null() {
    Value value;
    value.m_storage = NullTag{};
    return value;
}

// Bytes wraps the string so that raw data gets its own variant alternative, and so type Data
// rather than String.
Value Value::data(std::string bytes) {
    Value value;
    value.m_storage = Bytes{std::move(bytes)};
    return value;
}

Value Value::array(std::initializer_list<Value> items) {
    return Value(ValueArray(items));
}

// Goes through ValueDictionary::set, so a later duplicate key overwrites the earlier value at the
// earlier position, and Absent values are dropped.
Value Value::dictionary(std::initializer_list<std::pair<std::string, Value>> entries) {
    ValueDictionary dictionary;
    for (const auto& [key, value] : entries) {
        dictionary.set(key, value);
    }
    return Value(std::move(dictionary));
}

const std::string& Value::string() const {
    const auto* text = std::get_if<std::string>(&m_storage);
    return text ? *text : emptyString();
}

const std::string& Value::bytes() const {
    const auto* bytes = std::get_if<Bytes>(&m_storage);
    return bytes ? bytes->bytes : emptyString();
}

// Each wrong-type caller gets a reference to this function-local empty array, which stays valid.
const ValueArray& Value::array() const {
    static const ValueArray empty;
    const auto* array = std::get_if<std::shared_ptr<ValueArray>>(&m_storage);
    return array ? **array : empty;
}

const ValueDictionary& Value::dictionary() const {
    static const ValueDictionary empty;
    const auto* dictionary = std::get_if<std::shared_ptr<ValueDictionary>>(&m_storage);
    return dictionary ? **dictionary : empty;
}

// Any value that is not an array, a string or number included, is replaced by an empty array and
// what it held is lost; a shared array (use_count above 1) is cloned so that other copies keep
// seeing the old contents.
ValueArray& Value::mutableArray() {
    auto* array = std::get_if<std::shared_ptr<ValueArray>>(&m_storage);
    if (!array) {
        m_storage = std::make_shared<ValueArray>();
        // Fetched again because the assignment above replaced the variant's contents, and the
        // earlier pointer was null.
        array = std::get_if<std::shared_ptr<ValueArray>>(&m_storage);
    } else if (array->use_count() > 1) {
        *array = std::make_shared<ValueArray>(**array);
    }
    return **array;
}

// Follows the same replace-or-clone rules as mutableArray, for dictionaries.
ValueDictionary& Value::mutableDictionary() {
    auto* dictionary = std::get_if<std::shared_ptr<ValueDictionary>>(&m_storage);
    if (!dictionary) {
        m_storage = std::make_shared<ValueDictionary>();
        dictionary = std::get_if<std::shared_ptr<ValueDictionary>>(&m_storage);
    } else if (dictionary->use_count() > 1) {
        *dictionary = std::make_shared<ValueDictionary>(**dictionary);
    }
    return **dictionary;
}

// The returned reference points into the dictionary's entry vector, so it stays valid only until
// that dictionary next changes or this value is reassigned.
const Value& Value::operator[](std::string_view key) const {
    if (!isDictionary()) {
        return absentValue();
    }
    const Value* found = dictionary().find(key);
    return found ? *found : absentValue();
}

const Value& Value::at(std::size_t index) const {
    const ValueArray& items = array();
    return index < items.size() ? items[index] : absentValue();
}

std::size_t Value::count() const {
    if (isArray()) {
        return array().size();
    }
    return isDictionary() ? dictionary().size() : 0;
}

// Absent never turns this value into a dictionary: remove acts only on one that already is, so
// setting nothing on a string leaves the string as it was.
void Value::set(std::string key, Value value) {
    if (value.isAbsent()) {
        remove(key);
        return;
    }
    mutableDictionary().set(std::move(key), std::move(value));
}

void Value::remove(std::string_view key) {
    // The contains check comes first so that removing a missing key neither clones a shared
    // dictionary nor turns another type into an empty dictionary.
    if (isDictionary() && dictionary().contains(key)) {
        mutableDictionary().remove(key);
    }
}

void Value::append(Value value) {
    if (!value.isAbsent()) {
        mutableArray().push_back(std::move(value));
    }
}

std::string Value::description() const {
    switch (type()) {
    case Type::Absent:
        return "(null)";
    case Type::Null:
        return "<null>";
    case Type::Bool:
        return std::get<bool>(m_storage) ? "1" : "0";
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(m_storage));
    case Type::Double:
        return describeDouble(std::get<double>(m_storage));
    case Type::String:
        return string();
    // Each byte becomes two lowercase hex digits, high nibble first; e.g. the bytes 0x0a and 0xff
    // give {length = 2, bytes = 0x0aff}.
    case Type::Data: {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned char byte : bytes()) {
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        return "{length = " + std::to_string(bytes().size()) + ", bytes = 0x" + hex + "}";
    }
    case Type::Array:
    case Type::Dictionary: {
        std::string text;
        describeInto(*this, 0, text);
        return text;
    }
    }
    // Reached only if type() yields a value outside the enum.
    return {};
}

std::int32_t Value::intValue() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer:
        // A number object truncates to the narrower type as a C conversion does.
        return static_cast<std::int32_t>(std::get<std::int64_t>(m_storage));
    case Type::Double:
        // Doubles saturate through clampedInt, e.g. 3e9 gives INT32_MAX, unlike the integer case
        // above.
        return clampedInt<std::int32_t>(std::get<double>(m_storage));
    case Type::String:
        // Text saturates as well, because intValueOfText clamps its 64-bit reading.
        return intValueOfText(string());
    default:
        return 0;
    }
}

std::int64_t Value::integerValue() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(m_storage);
    case Type::Double:
        return clampedInt<std::int64_t>(std::get<double>(m_storage));
    case Type::String:
        return integerValueOfText(string());
    default:
        return 0;
    }
}

double Value::doubleValue() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_storage));
    case Type::Double:
        return std::get<double>(m_storage);
    case Type::String:
        return doubleValueOfText(string());
    default:
        return 0;
    }
}

float Value::floatValue() const {
    return static_cast<float>(doubleValue());
}

bool Value::boolValue() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage);
    case Type::Integer:
        return std::get<std::int64_t>(m_storage) != 0;
    case Type::Double:
        return std::get<double>(m_storage) != 0;
    case Type::String:
        return boolValueOfText(string());
    default:
        return false;
    }
}

// Numbers compare across Bool, Integer and Double, so true equals 1 and 1.0. When neither side is
// a double they compare as int64, so large integers are not rounded through double; e.g. 2^53 and
// 2^53+1 differ here but would be equal as doubles.
bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        if ((isDouble() || other.isDouble())) {
            return doubleValue() == other.doubleValue();
        }
        return integerValue() == other.integerValue();
    }
    // Once past the number check, values of different types are never equal, so the string "1"
    // does not equal the number 1.
    if (type() != other.type()) {
        return false;
    }
    switch (type()) {
    case Type::Absent:
    case Type::Null:
        return true;
    case Type::String:
        return string() == other.string();
    case Type::Data:
        return bytes() == other.bytes();
    case Type::Array:
        // Compares element by element through vector's ==, which calls this operator on each pair.
        return array() == other.array();
    case Type::Dictionary:
        return dictionary() == other.dictionary();
    default:
        return false;
    }
}

// Built through set, so a duplicate key keeps its first position with its last value, and Absent
// entries vanish.
ValueDictionary::ValueDictionary(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) {
        set(key, value);
    }
}

// m_index maps each key to its entry's position; the transparent hash together with equal_to<>
// lets a string_view be looked up without building a std::string.
const Value* ValueDictionary::find(std::string_view key) const {
    auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : &m_entries[found->second].second;
}

Value* ValueDictionary::find(std::string_view key) {
    auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : &m_entries[found->second].second;
}

void ValueDictionary::set(std::string key, Value value) {
    // A dictionary holds no nothing: it would make the whole dictionary unencodable.
    if (value.isAbsent()) {
        remove(key);
        return;
    }
    // An existing key keeps its position, so the order reflects first insertion.
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    // The index entry is made before the key is moved into m_entries, because emplace copies key
    // and the move afterwards leaves it unspecified.
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(std::move(key), std::move(value));
}

bool ValueDictionary::remove(std::string_view key) {
    auto found = m_index.find(key);
    if (found == m_index.end()) {
        return false;
    }
    // Erasing from the vector shifts every later entry down by one, so each stored position above
    // the removed one is decremented; e.g. removing b from a, b, c moves c from 2 to 1. The cost
    // is linear in the size.
    const std::size_t position = found->second;
    m_index.erase(found);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto& [name, index] : m_index) {
        if (index > position) {
            --index;
        }
    }
    return true;
}

void ValueDictionary::clear() {
    m_entries.clear();
    m_index.clear();
}

// The sizes match and keys are unique within each dictionary, so if every key here is found in
// other with an equal value, both hold the same key set.
bool ValueDictionary::operator==(const ValueDictionary& other) const {
    if (size() != other.size()) {
        return false;
    }
    // Order does not make two dictionaries different.
    for (const auto& [key, value] : m_entries) {
        const Value* theirs = other.find(key);
        if (!theirs || !(*theirs == value)) {
            return false;
        }
    }
    return true;
}

// Reads optional blanks, an optional sign and the longest run of decimal digits, ignoring whatever
// follows; e.g. "  -12x" gives -12, and text with no digits gives 0.
std::int64_t integerValueOfText(std::string_view text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number so that the minimum fits; saturates on overflow.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Rejects a digit that would take value*10 - digit below INT64_MIN. Because kMin + digit
        // is negative, the division rounds toward zero, which is the ceiling this test needs.
        // Later digits are still consumed, so an overlong number saturates instead of yielding its
        // prefix.
        if (value < (kMin + digit) / 10) {
            overflow = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (overflow) {
        return negative ? kMin : std::numeric_limits<std::int64_t>::max();
    }
    if (!negative) {
        // A magnitude of 2^63 fits only as a negative number; e.g. "9223372036854775808"
        // accumulates exactly to kMin and returns INT64_MAX, while "-9223372036854775808" returns
        // kMin.
        return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
    }
    return value;
}

// Reads 64 bits, then saturates to 32; e.g. "3000000000" gives 2147483647.
std::int32_t intValueOfText(std::string_view text) {
    const std::int64_t value = integerValueOfText(text);
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// Finds the longest prefix shaped as a sign, digits, an optional fraction and an optional
// exponent, then hands only that slice to from_chars. E.g. " 2.5e3kg" gives 2500, "2e" gives 2
// because an exponent counts only when a digit follows, and "." gives 0.
double doubleValueOfText(std::string_view text) {
    std::size_t start = skipBlanks(text);
    std::size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    // Returning here also guarantees that start indexes a real character below, since a sign or a
    // dot on its own has no digits.
    if (!digits) {
        return 0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        if (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9') {
            i = exponent;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                ++i;
            }
        }
    }
    // from_chars takes no '+'.
    if (text[start] == '+') {
        ++start;
    }
    double value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + i, value);
    if (result.ec == std::errc::result_out_of_range) {
        // An out-of-range result gives infinity with the text's sign, since from_chars leaves
        // value untouched on error.
        return text[start] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

// Skips blanks, one sign and any leading zeros, then looks only at the next character; e.g. "
// -007" is true, "000" and "0x1" are false, and "yes" and "true" are true.
bool boolValueOfText(std::string_view text) {
    std::size_t i = skipBlanks(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// NaN and the infinities get fixed spellings, with a sign only for negative infinity.
std::string describeDouble(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    std::string out(text, result.ptr);
    // The platform writes exponents with a sign and at least two digits ("1e+20", "1e-07").
    const std::size_t e = out.find('e');
    if (e != std::string::npos) {
        std::string exponent = out.substr(e + 1);
        char sign = '+';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) {
            sign = exponent[0];
            exponent.erase(0, 1);
        }
        // A one-digit exponent gets a leading zero; e.g. for "1e-7" the sign is '-' and the
        // exponent becomes "07", giving "1e-07".
        if (exponent.size() < 2) {
            exponent.insert(0, "0");
        }
        out = out.substr(0, e) + "e" + sign + exponent;
    }
    return out;
}

}  // namespace oskit
