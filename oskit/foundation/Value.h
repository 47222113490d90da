#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace oskit {

class Value;
class ValueDictionary;
using ValueArray = std::vector<Value>;

// A property-list value as the app code sees objects of the platform: nothing (a missing value,
// nil), null (the null object), a boolean, an integer, a double, a string, bytes, an array or a
// dictionary whose keys keep the order they were first set in. Copies are cheap: containers are
// shared until one copy changes.
class Value {
public:
    enum class Type { Absent, Null, Bool, Integer, Double, String, Data, Array, Dictionary };

    Value() = default;
    Value(bool value) : m_storage(value) {}
    Value(int value) : m_storage(static_cast<std::int64_t>(value)) {}
    Value(long value) : m_storage(static_cast<std::int64_t>(value)) {}
    Value(long long value) : m_storage(static_cast<std::int64_t>(value)) {}
    Value(unsigned value) : m_storage(static_cast<std::int64_t>(value)) {}
    // Above the signed range the value becomes a double, as a large unsigned number prints.
    Value(unsigned long value);
    Value(unsigned long long value);
    Value(double value) : m_storage(value) {}
    Value(const char* text) : m_storage(std::string(text ? text : "")) {}
    Value(std::string text) : m_storage(std::move(text)) {}
    Value(std::string_view text) : m_storage(std::string(text)) {}
    Value(ValueArray array);
    Value(ValueDictionary dictionary);
    // Pointers other than text must not turn into a boolean by accident.
    Value(const void*) = delete;

    static Value null();
    static Value data(std::string bytes);
    static Value array(std::initializer_list<Value> items);
    // Entries whose value is Absent are left out, as in every other way of building a dictionary.
    static Value dictionary(std::initializer_list<std::pair<std::string, Value>> entries);

    Type type() const { return static_cast<Type>(m_storage.index()); }
    bool isAbsent() const { return type() == Type::Absent; }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isDouble() const { return type() == Type::Double; }
    // Booleans, integers and doubles are all numbers, as they are one number class on the platform.
    bool isNumber() const { return isBool() || isInteger() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    // Present: anything but Absent.
    explicit operator bool() const { return !isAbsent(); }

    // The stored string, data bytes, array or dictionary; an empty one for a value of another type.
    const std::string& string() const;
    const std::string& bytes() const;
    const ValueArray& array() const;
    const ValueDictionary& dictionary() const;
    // The value made into an array or dictionary (empty when it was another type), to change in
    // place; a container shared with other copies is copied first.
    ValueArray& mutableArray();
    ValueDictionary& mutableDictionary();

    // The member under `key` of a dictionary; Absent when there is none or this is no dictionary.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    const Value& operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
    // The element at `index` of an array; Absent out of range or for another type.
    const Value& at(std::size_t index) const;
    // Elements of an array or entries of a dictionary; 0 otherwise.
    std::size_t count() const;

    // Keyed assignment: stores `value` under `key` (the value becomes a dictionary first when it
    // is none); an Absent value removes the key instead, as assigning nil does.
    void set(std::string key, Value value);
    void remove(std::string_view key);
    // Appends to an array (the value becomes an array first when it is none); Absent is skipped.
    void append(Value value);

    // The platform's text rules. description() is what "%@" prints: a string as it is, 1.0 as
    // "1", a boolean as "1" or "0", nothing as "(null)", the null object as "<null>".
    std::string description() const;
    // A number's value (truncated toward zero, clamped to the type's range); a string's leading
    // decimal integer ("01" gives 1, "2abc" 2, "abc" 0); 0 for anything else.
    std::int32_t intValue() const;
    std::int64_t integerValue() const;
    // A number's value or a string's leading decimal number; floatValue keeps single precision.
    double doubleValue() const;
    float floatValue() const;
    // A number that is not zero; a string whose first non-blank character (after a sign and
    // leading zeros) is one of "YyTt1-9".
    bool boolValue() const;

    // Equal types and contents; numbers (booleans included) compare by value.
    bool operator==(const Value& other) const;

private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    struct Bytes {
        std::string bytes;
    };
    using Storage = std::variant<std::monostate, NullTag, bool, std::int64_t, double, std::string, Bytes,
                                 std::shared_ptr<ValueArray>, std::shared_ptr<ValueDictionary>>;
    Storage m_storage;
};

// The dictionary of a Value: entries in the order their keys were first set, one per key.
class ValueDictionary {
public:
    using Entry = std::pair<std::string, Value>;

    ValueDictionary() = default;
    ValueDictionary(std::initializer_list<Entry> entries);

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // Replaces the value of an existing key in its place, else appends; an Absent value removes
    // the key instead (so the initializer list leaves such entries out too).
    void set(std::string key, Value value);
    bool remove(std::string_view key);
    void clear();

    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }
    const std::vector<Entry>& entries() const { return m_entries; }

    bool operator==(const ValueDictionary& other) const;

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::vector<Entry> m_entries;
    // Key -> position, so building a dictionary from hostile input stays linear.
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> m_index;
};

// The platform's readings of a text as a number (see Value::intValue and friends).
std::int32_t intValueOfText(std::string_view text);
std::int64_t integerValueOfText(std::string_view text);
double doubleValueOfText(std::string_view text);
bool boolValueOfText(std::string_view text);
// How the platform prints a double: the shortest text that reads back to the same value, without
// a fraction when there is none ("1", "0.1", "6.54", "1e+20").
std::string describeDouble(double value);

}  // namespace oskit
