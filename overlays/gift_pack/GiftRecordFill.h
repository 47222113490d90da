#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "oskit/foundation/Value.h"

// Fills a plain record from one entry dictionary of a server reply, key by key. Text and number
// fields keep the value as the reply gave it (a null leaves them empty); integer fields take the
// value's integer reading (a number, or a text's leading decimal integer; 0 for null or anything
// else); list fields keep an array (anything else leaves them empty). Keys the
// record has no field for are ignored.
template <typename Record>
struct GiftRecordField {
    using Member = std::variant<oskit::Value Record::*, std::int32_t Record::*, std::int64_t Record::*>;
    GiftRecordField(const char* key, Member member, bool list = false)
        : key(key), member(member), list(list) {}
    const char* key;
    Member member;
    // A list field: only an array fills it.
    bool list;
};

template <typename Record>
Record fillGiftRecord(const oskit::Value& entry, const std::vector<GiftRecordField<Record>>& fields) {
    Record record;
    if (!entry.isDictionary()) {
        return record;
    }
    for (const GiftRecordField<Record>& field : fields) {
        const oskit::Value& value = entry[field.key];
        if (value.isAbsent() || value.isNull() || (field.list && !value.isArray())) {
            continue;
        }
        if (auto text = std::get_if<oskit::Value Record::*>(&field.member)) {
            record.*(*text) = value;
        } else if (auto int32 = std::get_if<std::int32_t Record::*>(&field.member)) {
            record.*(*int32) = value.intValue();
        } else if (auto int64 = std::get_if<std::int64_t Record::*>(&field.member)) {
            record.*(*int64) = value.integerValue();
        }
    }
    return record;
}
