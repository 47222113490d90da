#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oskit/foundation/Value.h"

namespace oskit {

// Reads the members of a dictionary that came from outside (a server's reply) with the type each
// must have. A missing member reads as nothing; a member present with another type reads as
// nothing too and refuses the whole reading, naming the first such member in refusal(). Readers of
// nested dictionaries share the refusal of the reader they came from, so one check at the end
// covers every member read.
//
// The types follow the platform's own readings: a text member may be a JSON number (it is read
// through its "%@" form), a whole number may be the decimal text of one (it is read through its
// integer value). Booleans, arrays and dictionaries are none of these. JSON null is no value of
// any type: it reads as nothing without a refusal (the records leave a field empty for it), and
// the members kept as sent keep it, for the readers that tell it from a missing member.
class ValueReader {
public:
    // `name` names the value in a refusal ("the reply", "data"). Not explicit: a reader reads a
    // plain value too, where the caller does not ask whether it refused.
    ValueReader(const Value& object, std::string name = "the reply");

    // A text or a number; its "%@" form. Null reads as nothing.
    std::optional<std::string> text(std::string_view key) const;
    // The same member kept as it was sent (a number stays a number), for values handed on.
    Value textValue(std::string_view key) const;
    // A whole number, a number without a fraction, or a text of a sign and decimal digits ("01",
    // "-400"), within 64 bits. Stricter than the platform's leading-number reading of a text,
    // which would take "1abc" for the status 1, a success.
    std::optional<std::int64_t> wholeNumber(std::string_view key) const;
    // A number, or a text (the platform reads a number out of a text; whether "25abc" is an
    // amount is for the reader of the amount to judge), kept as it was sent.
    Value numberValue(std::string_view key) const;
    // A number, or a text read through its boolean value.
    std::optional<bool> boolean(std::string_view key) const;
    // A dictionary, read by a reader of its own; a reader of nothing when missing.
    ValueReader object(std::string_view key) const;
    // An array whose elements are all dictionaries, a reader each.
    std::optional<std::vector<ValueReader>> objects(std::string_view key) const;
    // An array, its elements not looked at.
    std::optional<ValueArray> array(std::string_view key) const;

    // What the reader reads (Absent for a reader of nothing).
    const Value& value() const { return m_value; }
    bool refused() const { return !m_refusal->empty(); }
    // Why: "data.gameid is an array, not a text"; empty while nothing was refused.
    const std::string& refusal() const { return *m_refusal; }
    // Refuses the reading for a reason of the caller's own (a member the caller cannot do
    // without, say); the first reason stays.
    void refuse(const std::string& why) const;

private:
    ValueReader(const Value& object, std::string name, std::shared_ptr<std::string> refusal);
    // The member, or nothing (refusing when it is present but fails `fits`).
    const Value* member(std::string_view key, bool (*fits)(const Value&), const char* typeName) const;

    Value m_value;
    std::string m_name;
    std::shared_ptr<std::string> m_refusal;
};

// The name of a value's JSON type for log lines: "a text", "an array", "null" ...
const char* typeNameOf(const Value& value);
// A whole number of the value as ValueReader::wholeNumber reads one, or nothing.
std::optional<std::int64_t> wholeNumberOf(const Value& value);

}  // namespace oskit
