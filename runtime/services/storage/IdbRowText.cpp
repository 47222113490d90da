/*
 * Renders the current sqlite row as one JSON object text and appends it to a caller's string.
 * Integers and texts go through rapidjson's writer. Doubles go in as raw number text from
 * jsonNumberText, so the parsed value matches the stored double.
 */
#include "runtime/services/storage/IdbRowText.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>

namespace tavix {

std::string jsonNumberText(double value) {
    // JSON has no NaN literal, so NaN is written as null.
    if (std::isnan(value)) {
        return "null";
    }
    if (std::isinf(value)) {
        // 1e999 overflows to infinity when parsed, which keeps the sign of the stored infinity.
        return value > 0 ? "1e999" : "-1e999";
    }
    char text[32];
    // With no format or precision, std::to_chars writes the shortest text that reads back as the
    // same double.
    auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

void appendRowText(std::string& out, const SqliteStatement& row) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    const int columns = row.columnCount();
    for (int column = 0; column < columns; ++column) {
        const int type = row.columnType(column);
        // A skipped column gives no member at all, not a null member.
        if (type == SQLITE_NULL || type == SQLITE_BLOB) {
            continue;
        }
        const std::string name = row.columnName(column);
        writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        if (type == SQLITE_INTEGER) {
            writer.Int64(row.columnInt(column));
        } else if (type == SQLITE_FLOAT) {
            const std::string number = jsonNumberText(row.columnDouble(column));
            // RawValue copies the text as it is, so "1e999" is not reformatted by rapidjson.
            writer.RawValue(number.data(), number.size(), rapidjson::kNumberType);
        } else {
            const std::string text = row.columnText(column);
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        }
    }
    writer.EndObject();
    // Appending rather than assigning lets selectRows join several rows into one string.
    out.append(buffer.GetString(), buffer.GetSize());
}

}  // namespace tavix
