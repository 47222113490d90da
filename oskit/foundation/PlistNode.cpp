/*
 * Bridges libplist node trees and Values. parse checks the size, tells binary from XML by
 * libplist's test and screens binary files before building a tree. toValue and fromValue convert
 * recursively in each direction, counting depth and reporting the first failure through an
 * optional error string. Every tree handed out is owned by a NodePtr, and serialize turns a tree
 * into bytes.
 */
#include "oskit/foundation/PlistNode.h"

#include <plist/plist.h>

#include <cstdlib>
#include <unordered_set>

namespace oskit::plist {

namespace {

// Seconds between 1970 and the property-list epoch of 2001.
constexpr double kEpochOffset = 978307200.0;

void fail(std::string* error, std::string reason) {
    if (error) {
        *error = std::move(reason);
    }
}

bool isUtf8(std::string_view text) {
    // libplist writes what it is given; text that is not UTF-8 would make a file others cannot read.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
        // 11110xxx is 4. Any other lead, such as a lone continuation byte, is refused.
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        // Leads 0xC0 and 0xC1 could only start two-byte forms of ASCII characters and are refused.
        // A sequence cut off by the end of the text fails too.
        if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2)) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Big-endian unsigned integer of `width` bytes at `at`; false when it does not fit in the buffer.
bool readBigEndian(std::string_view bytes, uint64_t at, uint64_t width, uint64_t& out) {
    // at is checked against the size first, and then width against what remains, so at + width is
    // never computed and cannot overflow.
    if (width == 0 || width > 8 || at > bytes.size() || width > bytes.size() - at) {
        return false;
    }
    out = 0;
    for (uint64_t i = 0; i < width; ++i) {
        out = out << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return true;
}

// Whether the UTF-16 string object at `offset` holds a NUL character (libplist cuts ASCII strings at
// their first NUL, but keeps UTF-16 ones whole). A damaged object is left to libplist, which refuses it.
bool utf16ObjectHoldsNul(std::string_view bytes, uint64_t offset) {
    if (offset >= bytes.size()) {
        return false;
    }
    const auto marker = static_cast<unsigned char>(bytes[offset]);
    const unsigned kind = marker >> 4;
    // In the binary format a marker's high nibble is the object kind, and 0x6 is a UTF-16 string;
    // the low nibble is the character count.
    if (kind != 0x6) {
        return false;
    }
    uint64_t count = marker & 0x0F;
    uint64_t start = offset + 1;
    if (count == 0x0F) {
        // The length follows as an integer object: 0x1n and 2^n bytes.
        uint64_t sizeMarker = 0;
        // Only markers 0x10 to 0x13 pass, so the count takes 1, 2, 4 or 8 bytes; for example, 0x11
        // gives 2.
        if (!readBigEndian(bytes, start, 1, sizeMarker) || (sizeMarker >> 4) != 0x1 || (sizeMarker & 0x0F) > 3) {
            return false;
        }
        const uint64_t width = uint64_t{1} << (sizeMarker & 0x0F);
        if (!readBigEndian(bytes, start + 1, width, count)) {
            return false;
        }
        start += 1 + width;
    }
    // Dividing the bytes left by two keeps start + count * 2 inside the buffer even for a huge
    // count, so the loop reads only real bytes.
    if (start > bytes.size() || count > (bytes.size() - start) / 2) {
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = start + i * 2;
        if (bytes[at] == 0 && bytes[at + 1] == 0) {
            return true;
        }
    }
    return false;
}

// libplist aborts the process (an assertion) when it hands out a dictionary key with a NUL inside,
// which a damaged or hostile binary file can hold: such files are refused before it reads them.
// Null when the file may go to libplist, else why not.
const char* binaryKeyProblem(std::string_view bytes) {
    // A binary property list starts with an 8-byte header and ends with a 32-byte trailer;
    // anything shorter is left for libplist to judge.
    constexpr uint64_t kTrailer = 32;
    if (bytes.size() < 8 + kTrailer) {
        return nullptr;
    }
    const uint64_t trailer = bytes.size() - kTrailer;
    uint64_t offsetSize = 0, refSize = 0, objects = 0, table = 0;
    // The trailer fields used here are: byte 6, the width of an offset-table entry; byte 7, the
    // width of an object reference; bytes 8 to 15, the object count; and bytes 24 to 31, where the
    // offset table starts. An impossible trailer is left for libplist to refuse.
    if (!readBigEndian(bytes, trailer + 6, 1, offsetSize) || !readBigEndian(bytes, trailer + 7, 1, refSize) ||
        !readBigEndian(bytes, trailer + 8, 8, objects) || !readBigEndian(bytes, trailer + 24, 8, table) ||
        offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8 || table >= trailer ||
        objects > (trailer - table) / offsetSize) {
        return nullptr;
    }
    auto objectOffset = [&](uint64_t index, uint64_t& offset) {
        return index < objects && readBigEndian(bytes, table + index * offsetSize, offsetSize, offset);
    };
    // Each dictionary's references take bytes of their own in a file a writer made, so more than
    // the file's size in all means dictionaries share them: a hostile file made to take for ever.
    uint64_t budget = bytes.size();
    // Keys are shared between dictionaries: each string is looked at once.
    std::unordered_set<uint64_t> seenKeys;
    for (uint64_t index = 0; index < objects; ++index) {
        uint64_t offset = 0;
        if (!objectOffset(index, offset) || offset >= trailer) {
            continue;
        }
        const auto marker = static_cast<unsigned char>(bytes[offset]);
        // High nibble 0xD marks a dictionary. Its entry count comes from the low nibble or from a
        // following integer object, as for strings.
        if (marker >> 4 != 0xD) {
            continue;
        }
        uint64_t count = marker & 0x0F;
        uint64_t refs = offset + 1;
        if (count == 0x0F) {
            uint64_t sizeMarker = 0;
            if (!readBigEndian(bytes, refs, 1, sizeMarker) || (sizeMarker >> 4) != 0x1 || (sizeMarker & 0x0F) > 3) {
                continue;
            }
            const uint64_t width = uint64_t{1} << (sizeMarker & 0x0F);
            if (!readBigEndian(bytes, refs + 1, width, count)) {
                continue;
            }
            refs += 1 + width;
        }
        // Key references come first; a count the file cannot hold is libplist's to refuse.
        if (refs > trailer || count > (trailer - refs) / refSize) {
            continue;
        }
        // Example: in a 1000-byte file, dictionaries claiming 600 and then 500 entries use up 600
        // of the budget. The second is refused because only 400 are left.
        if (count > budget) {
            return "dictionaries share their entries";
        }
        budget -= count;
        for (uint64_t k = 0; k < count; ++k) {
            uint64_t key = 0;
            uint64_t keyOffset = 0;
            // An index that points nowhere, or at anything other than a UTF-16 string, is passed
            // over.
            if (readBigEndian(bytes, refs + k * refSize, refSize, key) && seenKeys.insert(key).second &&
                objectOffset(key, keyOffset) && utf16ObjectHoldsNul(bytes, keyOffset)) {
                return "a dictionary key holds a NUL character";
            }
        }
    }
    return nullptr;
}

}  // namespace

void NodeFree::operator()(void* node) const {
    if (node) {
        plist_free(static_cast<plist_t>(node));
    }
}

NodePtr parse(std::string_view bytes, PropertyListFormat* format, std::string* error) {
    // The cap also keeps the size within the uint32_t that libplist takes.
    if (bytes.empty() || bytes.size() > kMaxBytes) {
        fail(error, bytes.empty() ? "no property-list data" : "property list too large");
        return nullptr;
    }
    const bool binary = plist_is_binary(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
    plist_t root = nullptr;
    // The screening must come before plist_from_bin, because the abort happens inside that call;
    // XML input is not screened.
    if (const char* problem = binary ? binaryKeyProblem(bytes) : nullptr) {
        fail(error, problem);
        return nullptr;
    }
    if (binary) {
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    } else {
        plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    }
    // root stays null when libplist builds nothing, so this one check covers both formats.
    if (!root) {
        fail(error, "not a readable property list");
        return nullptr;
    }
    if (format) {
        *format = binary ? PropertyListFormat::Binary : PropertyListFormat::Xml;
    }
    return NodePtr(root);
}

std::optional<std::string> serialize(plist_t node, PropertyListFormat format, std::string* error) {
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::Binary) {
        plist_to_bin(node, &bytes, &length);
    } else {
        plist_to_xml(node, &bytes, &length);
    }
    if (!bytes) {
        fail(error, "the property list could not be written");
        return std::nullopt;
    }
    // The bytes are copied into the string before libplist's buffer is freed, using the free call
    // that matches the writer.
    std::string out(bytes, length);
    if (format == PropertyListFormat::Binary) {
        plist_to_bin_free(bytes);
    } else {
        plist_to_xml_free(bytes);
    }
    return out;
}

std::optional<Value> toValue(plist_t node, std::string* error, int depth) {
    // The root comes in at depth 0, and each array item or dictionary member comes in one deeper,
    // so a node at depth 257 is refused.
    if (depth > kMaxDepth) {
        fail(error, "property list nested too deeply");
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return Value(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Negative integers come back in two's complement.
        return Value(static_cast<long long>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return Value(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        // A null pointer gives an empty string. Otherwise the returned length bounds the copy, not
        // a terminator.
        return Value(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return Value::data(std::string(bytes ? bytes : "", bytes ? length : 0));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // libplist gives seconds and microseconds since 2001. Adding the offset turns them into
        // seconds since 1970, so a stored zero becomes 978307200.
        return Value(kEpochOffset + seconds + micros / 1e6);
    }
    case PLIST_ARRAY: {
        ValueArray items;
        const uint32_t size = plist_array_get_size(node);
        items.reserve(size);
        for (uint32_t i = 0; i < size; ++i) {
            auto item = toValue(plist_array_get_item(node, i), error, depth + 1);
            // The first failure ends the walk and its reason stays in error; the items gathered so
            // far are dropped.
            if (!item) {
                return std::nullopt;
            }
            items.push_back(std::move(*item));
        }
        return Value(std::move(items));
    }
    case PLIST_DICT: {
        Value dictionary;
        dictionary.mutableDictionary();
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t member = nullptr;
            plist_dict_next_item(node, iterator, &key, &member);
            if (!member) {
                std::free(key);
                break;
            }
            std::string name = key ? key : "";
            std::free(key);
            auto converted = toValue(member, error, depth + 1);
            if (!converted) {
                // The iterator is freed on this early return as well as after the loop.
                std::free(iterator);
                return std::nullopt;
            }
            dictionary.mutableDictionary().set(std::move(name), std::move(*converted));
        }
        std::free(iterator);
        return dictionary;
    }
    case PLIST_UID: {
        // As the platform writes a keyed-archive reference in an XML property list.
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return Value::dictionary({{"CF$UID", Value(static_cast<unsigned long long>(value))}});
    }
    default:
        fail(error, "property list holds a value of an unknown kind");
        return std::nullopt;
    }
}

NodePtr fromValue(const Value& value, std::string* error, int depth) {
    if (depth > kMaxDepth) {
        fail(error, "value nested too deeply");
        return nullptr;
    }
    switch (value.type()) {
    case Value::Type::Bool:
        return NodePtr(plist_new_bool(value.boolValue() ? 1 : 0));
    case Value::Type::Integer:
        // Negative integers go in as two's complement, the form toValue reads back.
        return NodePtr(plist_new_uint(static_cast<uint64_t>(value.integerValue())));
    case Value::Type::Double:
        return NodePtr(plist_new_real(value.doubleValue()));
    case Value::Type::String:
        if (!isUtf8(value.string())) {
            fail(error, "text that is not UTF-8");
            return nullptr;
        }
        return NodePtr(plist_new_string(value.string().c_str()));
    case Value::Type::Data:
        return NodePtr(plist_new_data(value.bytes().data(), value.bytes().size()));
    case Value::Type::Array: {
        // Each child is released to its parent once appended. If a later item fails, dropping
        // array frees the tree together with the children already in it.
        NodePtr array(plist_new_array());
        for (const Value& item : value.array()) {
            NodePtr node = fromValue(item, error, depth + 1);
            if (!node) {
                return nullptr;
            }
            plist_array_append_item(array.get(), node.release());
        }
        return array;
    }
    case Value::Type::Dictionary: {
        NodePtr dictionary(plist_new_dict());
        for (const auto& [key, member] : value.dictionary()) {
            NodePtr node = fromValue(member, error, depth + 1);
            // The member is converted before its key is checked, so a failure inside the member
            // keeps that member's own reason.
            if (!node || !isUtf8(key)) {
                if (node) {
                    fail(error, "text that is not UTF-8");
                }
                return nullptr;
            }
            plist_dict_set_item(dictionary.get(), key.c_str(), node.release());
        }
        return dictionary;
    }
    case Value::Type::Absent:
    case Value::Type::Null:
        fail(error, "a property list cannot hold nothing or the null object");
        return nullptr;
    }
    return nullptr;
}

}  // namespace oskit::plist
