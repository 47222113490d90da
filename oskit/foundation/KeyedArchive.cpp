/*
 * Converts Value trees to and from keyed archives. ArchiveWriter walks the value depth-first,
 * appending each object to a flat "$objects" table and linking members by UID references to their
 * table indexes. archivedData then wraps the table with "$top" and serializes it as a binary
 * plist. unarchivedValue checks the archive's outer shape and hands the table to ArchiveReader,
 * which follows references recursively from the root, bounded by a depth limit and a cap on
 * references followed. Index 0 is never a real object, so the writer returns 0 to mean failure.
 */
#include "oskit/foundation/KeyedArchive.h"

#include "oskit/foundation/PlistNode.h"

#include <plist/plist.h>

#include <map>
#include <vector>

namespace oskit {

namespace {

constexpr std::uint64_t kArchiveVersion = 100000;
// Bounds both the writer's nesting and the reader's chain of references, so deeply nested input
// ends in an error rather than in deep recursion.
constexpr int kMaxDepth = 256;
// Objects may be shared, so a small table can describe a huge tree; reading stops past this many.
constexpr std::size_t kMaxObjectsRead = 1u << 20;

// The reason is kept only when the caller passed somewhere to put it.
void fail(std::string* error, std::string reason) {
    if (error) {
        *error = std::move(reason);
    }
}

// Fills the "$objects" table: index 0 is "$null", then each object the first time it is met,
// followed by its class description (shared by every object of that class).
class ArchiveWriter {
public:
    // Putting "$null" at index 0 first means every real object gets an index of at least 1, which
    // lets add return 0 for failure.
    ArchiveWriter() : m_objects(plist_new_array()) { plist_array_append_item(m_objects.get(), plist_new_string("$null")); }

    // The reference to `value`; 0 with `m_error` set when it cannot be archived.
    std::uint64_t add(const Value& value, int depth) {
        // Depth counts levels from the root at 0; a value at level 257 fails the whole archive.
        if (depth > kMaxDepth) {
            m_error = "value nested too deeply";
            return 0;
        }
        switch (value.type()) {
        case Value::Type::Array:
            return addArray(value, depth);
        case Value::Type::Dictionary:
            return addDictionary(value, depth);
        case Value::Type::Null: {
            plist_t object = plist_new_dict();
            plist_dict_set_item(object, "$class", plist_new_uid(classReference("NSNull", {"NSNull", "NSObject"})));
            return append(object);
        }
        case Value::Type::Absent:
            m_error = "nothing cannot be archived";
            return 0;
        default: {
            // Strings, numbers and data go into the table as plain plist nodes with no class;
            // fromValue sets m_error when it refuses one.
            plist::NodePtr node = plist::fromValue(value, &m_error);
            return node ? append(node.release()) : 0;
        }
        }
    }

    plist::NodePtr takeObjects() { return std::move(m_objects); }
    const std::string& error() const { return m_error; }

private:
    std::uint64_t append(plist_t object) {
        plist_array_append_item(m_objects.get(), object);
        // The index of the object just added; the first one after "$null" gets 1.
        return plist_array_get_size(m_objects.get()) - 1;
    }

    // The object is put in the table before its members, as the platform's archiver does.
    std::uint64_t addArray(const Value& value, int depth) {
        plist_t object = plist_new_dict();
        // Reserving the array's index before its members keeps the parent ahead of its children.
        // For ["a"] the table becomes "$null" 0, the array 1, "a" 2 and the NSArray description 3.
        const std::uint64_t reference = append(object);
        plist_t members = plist_new_array();
        for (const Value& item : value.array()) {
            const std::uint64_t member = add(item, depth + 1);
            if (member == 0) {
                // members is not yet attached to any node, so it must be freed here; the object
                // already in the table is freed with the writer's table.
                plist_free(members);
                return 0;
            }
            plist_array_append_item(members, plist_new_uid(member));
        }
        plist_dict_set_item(object, "NS.objects", members);
        plist_dict_set_item(object, "$class", plist_new_uid(classReference("NSArray", {"NSArray", "NSObject"})));
        return reference;
    }

    std::uint64_t addDictionary(const Value& value, int depth) {
        plist_t object = plist_new_dict();
        const std::uint64_t reference = append(object);
        plist_t keys = plist_new_array();
        plist_t members = plist_new_array();
        // Attached before the loop, so an early return leaves keys and members owned by the object
        // in the table, with nothing to free.
        plist_dict_set_item(object, "NS.keys", keys);
        plist_dict_set_item(object, "NS.objects", members);
        for (const auto& [key, member] : value.dictionary()) {
            const std::uint64_t keyReference = add(Value(key), depth + 1);
            // Each key is archived as its own string object just ahead of its value. A failed key
            // skips the value and fails the dictionary.
            const std::uint64_t memberReference = keyReference ? add(member, depth + 1) : 0;
            if (memberReference == 0) {
                return 0;
            }
            plist_array_append_item(keys, plist_new_uid(keyReference));
            plist_array_append_item(members, plist_new_uid(memberReference));
        }
        plist_dict_set_item(object, "$class",
                            plist_new_uid(classReference("NSDictionary", {"NSDictionary", "NSObject"})));
        return reference;
    }

    std::uint64_t classReference(const std::string& name, std::initializer_list<const char*> chain) {
        // Each class is described once and shared, so a second array reuses the first one's
        // description index.
        auto found = m_classes.find(name);
        if (found != m_classes.end()) {
            return found->second;
        }
        plist_t description = plist_new_dict();
        plist_t classes = plist_new_array();
        for (const char* item : chain) {
            plist_array_append_item(classes, plist_new_string(item));
        }
        plist_dict_set_item(description, "$classes", classes);
        plist_dict_set_item(description, "$classname", plist_new_string(name.c_str()));
        const std::uint64_t reference = append(description);
        m_classes.emplace(name, reference);
        return reference;
    }

    // Owns the table until takeObjects hands it to the archive.
    plist::NodePtr m_objects;
    std::map<std::string, std::uint64_t> m_classes;
    std::string m_error;
};

class ArchiveReader {
public:
    // The table is borrowed: it belongs to the archive parsed in unarchivedValue, which outlives
    // the reader.
    explicit ArchiveReader(plist_t objects) : m_objects(objects) {}

    std::optional<Value> read(plist_t reference, int depth) {
        if (depth > kMaxDepth) {
            return failure("references nested deeper than " + std::to_string(kMaxDepth) + " objects");
        }
        if (plist_get_node_type(reference) != PLIST_UID) {
            return failure("a member is not a reference");
        }
        // Counted per reference followed, not per distinct object. An object shared a million
        // times counts a million times, so the cap limits the tree's expanded size.
        if (++m_objectsRead > kMaxObjectsRead) {
            return failure("the archive expands to too many objects");
        }
        std::uint64_t index = 0;
        plist_get_uid_val(reference, &index);
        // Checked before index 0 is handled, so an empty table fails even for a "$null" reference.
        if (index >= plist_array_get_size(m_objects)) {
            return failure("a reference points outside the object table");
        }
        plist_t object = plist_array_get_item(m_objects, static_cast<uint32_t>(index));
        if (index == 0) {
            // "$null": a nil member.
            return Value();
        }
        if (plist_get_node_type(object) != PLIST_DICT) {
            // A non-dictionary entry is a scalar stored in place and is converted directly, with
            // no class.
            return plist::toValue(object, &m_error);
        }
        return readObject(object, depth);
    }

    const std::string& error() const { return m_error; }

private:
    std::optional<Value> failure(std::string reason) {
        m_error = std::move(reason);
        return std::nullopt;
    }

    std::optional<std::string> className(plist_t object) {
        // $class must refer to a dictionary whose "$classname" is a string. Any other shape gives
        // no name, which readObject reports.
        plist_t classReference = plist_dict_get_item(object, "$class");
        if (!classReference || plist_get_node_type(classReference) != PLIST_UID) {
            return std::nullopt;
        }
        std::uint64_t index = 0;
        plist_get_uid_val(classReference, &index);
        if (index >= plist_array_get_size(m_objects)) {
            return std::nullopt;
        }
        plist_t description = plist_array_get_item(m_objects, static_cast<uint32_t>(index));
        plist_t name = plist_get_node_type(description) == PLIST_DICT ? plist_dict_get_item(description, "$classname")
                                                                      : nullptr;
        if (!name || plist_get_node_type(name) != PLIST_STRING) {
            return std::nullopt;
        }
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(name, &length);
        // Uses the returned length, so a name with an embedded NUL is kept whole.
        return std::string(text, length);
    }

    std::optional<ValueArray> readList(plist_t object, const char* key, int depth) {
        plist_t list = plist_dict_get_item(object, key);
        if (!list || plist_get_node_type(list) != PLIST_ARRAY) {
            m_error = std::string("an archived collection has no ") + key;
            return std::nullopt;
        }
        ValueArray items;
        const uint32_t size = plist_array_get_size(list);
        for (uint32_t i = 0; i < size; ++i) {
            // Members sit one level deeper; when one fails, its own reason is already in m_error.
            auto item = read(plist_array_get_item(list, i), depth + 1);
            if (!item) {
                return std::nullopt;
            }
            items.push_back(std::move(*item));
        }
        return items;
    }

    std::optional<Value> member(plist_t object, const char* key, plist_type type) {
        plist_t node = plist_dict_get_item(object, key);
        if (!node || plist_get_node_type(node) != type) {
            return failure(std::string("an archived object has no ") + key);
        }
        // Reads a value stored directly under the key, not through a reference, so it counts
        // toward neither limit.
        return plist::toValue(node, &m_error);
    }

    std::optional<Value> readObject(plist_t object, int depth) {
        const std::optional<std::string> name = className(object);
        if (!name) {
            return failure("an archived object has no class");
        }
        // Sets come back as arrays, in the archive's member order.
        if (*name == "NSArray" || *name == "NSMutableArray" || *name == "NSSet" || *name == "NSMutableSet") {
            auto items = readList(object, "NS.objects", depth);
            return items ? std::optional<Value>(Value(std::move(*items))) : std::nullopt;
        }
        if (*name == "NSDictionary" || *name == "NSMutableDictionary") {
            auto keys = readList(object, "NS.keys", depth);
            // Values are read only when the keys were; a failed key list leaves its own reason in
            // m_error.
            auto members = keys ? readList(object, "NS.objects", depth) : std::nullopt;
            if (!members || members->size() != keys->size()) {
                // A length mismatch is reported here; a list that failed to read has already set
                // its reason.
                return members ? failure("an archived dictionary has as many keys as values") : std::nullopt;
            }
            Value dictionary;
            dictionary.mutableDictionary();
            for (std::size_t i = 0; i < keys->size(); ++i) {
                if (!(*keys)[i].isString()) {
                    return failure("an archived dictionary has a key that is no string");
                }
                dictionary.set((*keys)[i].string(), std::move((*members)[i]));
            }
            return dictionary;
        }
        if (*name == "NSString" || *name == "NSMutableString") {
            return member(object, "NS.string", PLIST_STRING);
        }
        if (*name == "NSData" || *name == "NSMutableData") {
            return member(object, "NS.bytes", PLIST_DATA);
        }
        if (*name == "NSNull") {
            return Value::null();
        }
        if (*name == "NSDate") {
            auto seconds = member(object, "NS.time", PLIST_REAL);
            // NS.time plus the fixed offset gives seconds since 1970, the form the header
            // promises; an NS.time of 0 reads as 978307200.
            return seconds ? std::optional<Value>(Value(seconds->doubleValue() + 978307200.0)) : std::nullopt;
        }
        // Any class not named above fails the whole read rather than being skipped.
        return failure("cannot unarchive an object of class " + *name);
    }

    plist_t m_objects;
    std::size_t m_objectsRead = 0;
    std::string m_error;
};

}  // namespace

std::optional<std::string> archivedData(const Value& root, std::string* error) {
    ArchiveWriter writer;
    // A root reference of 0 can only mean failure, since index 0 is "$null".
    const std::uint64_t rootReference = writer.add(root, 0);
    if (rootReference == 0) {
        fail(error, writer.error());
        return std::nullopt;
    }
    plist::NodePtr archive(plist_new_dict());
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(rootReference));
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(kArchiveVersion));
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive.get(), "$top", top);
    // The table's ownership moves into archive, which frees everything when it goes out of scope
    // after serializing.
    plist_dict_set_item(archive.get(), "$objects", writer.takeObjects().release());
    return plist::serialize(archive.get(), PropertyListFormat::Binary, error);
}

std::optional<Value> unarchivedValue(std::string_view bytes, std::string* error) {
    plist::NodePtr archive = plist::parse(bytes, nullptr, error);
    if (!archive) {
        return std::nullopt;
    }
    plist_t root = archive.get();
    // Each key is looked up only when the previous one was found. The one combined check below
    // then rejects any missing piece or wrong type with the same reason.
    plist_t archiver = plist_get_node_type(root) == PLIST_DICT ? plist_dict_get_item(root, "$archiver") : nullptr;
    plist_t objects = archiver ? plist_dict_get_item(root, "$objects") : nullptr;
    plist_t top = objects ? plist_dict_get_item(root, "$top") : nullptr;
    if (!archiver || plist_get_node_type(archiver) != PLIST_STRING ||
        plist_string_val_compare(archiver, "NSKeyedArchiver") != 0 || !objects ||
        plist_get_node_type(objects) != PLIST_ARRAY || !top || plist_get_node_type(top) != PLIST_DICT) {
        fail(error, "not a keyed archive");
        return std::nullopt;
    }
    plist_t rootReference = plist_dict_get_item(top, "root");
    // Its type is not checked here; read rejects anything but a reference.
    if (!rootReference) {
        fail(error, "the archive has no root object");
        return std::nullopt;
    }
    ArchiveReader reader(objects);
    auto value = reader.read(rootReference, 0);
    if (!value) {
        fail(error, reader.error());
    }
    return value;
}

}  // namespace oskit
