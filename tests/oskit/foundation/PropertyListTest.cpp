/*
 * Tests reading and writing property lists in XML and binary form, and the keyed archives built on
 * top of them. A sample dictionary holding one value of each kind is round-tripped through both
 * formats and through an archive, checking types and key order. Refusals are checked for bytes
 * that are no property list and for values a format cannot hold. RawArchive builds archives
 * directly with libplist, because references need UID nodes that Value cannot express. This lets
 * tests point references outside the table, at themselves, or many times at the same objects.
 */
#include "oskit/foundation/KeyedArchive.h"
#include "oskit/foundation/PropertyList.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <memory>

namespace oskit {
namespace {

// Holds one value of each kind: non-ASCII text, a negative integer, a fraction, a boolean, data
// holding a NUL, nested containers and an empty dictionary.
Value sample() {
    return Value::dictionary({
        {"name", "渠道 channel"},
        {"count", -12},
        {"ratio", 0.25},
        {"on", true},
        {"bytes", Value::data(std::string("\0\1\2", 3))},
        {"list", Value::array({"a", 2, Value::dictionary({{"deep", false}})})},
        {"empty", Value(ValueDictionary())},
    });
}

// seen reports the format the reader detected, which must be the one written.
TEST(PropertyList, XmlAndBinaryRoundTripsKeepTypesAndOrder) {
    for (PropertyListFormat format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
        auto bytes = propertyListBytes(sample(), format);
        ASSERT_TRUE(bytes);
        PropertyListFormat seen{};
        auto back = propertyListFromBytes(*bytes, &seen);
        ASSERT_TRUE(back);
        EXPECT_EQ(seen, format);
        EXPECT_EQ(*back, sample());
        EXPECT_TRUE((*back)["count"].isInteger());
        EXPECT_TRUE((*back)["on"].isBool());
        EXPECT_TRUE((*back)["bytes"].isData());
        // count sorts before name, so finding name first shows the writer keeps insertion order
        // rather than sorting keys.
        EXPECT_EQ(back->dictionary().entries().front().first, "name");
    }
}

// A file with the XML declaration and a DOCTYPE reads, and its string, array and integer each keep
// their type.
TEST(PropertyList, ReadsAHandWrittenXmlFile) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>DOLVEX_GAMEID</key><string>42</string>
  <key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationPortrait</string></array>
  <key>level</key><integer>3</integer>
</dict></plist>)";
    auto value = propertyListFromBytes(xml);
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["DOLVEX_GAMEID"].string(), "42");
    EXPECT_EQ((*value)["UISupportedInterfaceOrientations"].at(0).string(), "UIInterfaceOrientationPortrait");
    EXPECT_EQ((*value)["level"].intValue(), 3);
}

TEST(PropertyList, RefusesBytesThatAreNoPropertyListAndValuesItCannotHold) {
    for (const std::string& bytes : {std::string(), std::string("not a plist"), std::string("bplist00\xFF\xFF", 10),
                                     std::string("<plist><dict><key>a</key>")}) {
        std::string error;
        // Every refusal must carry a message: empty bytes, plain text, a binary header followed by
        // bad bytes, and XML that stops inside a dictionary.
        EXPECT_FALSE(propertyListFromBytes(bytes, nullptr, &error)) << bytes;
        EXPECT_FALSE(error.empty());
    }
    // XML property lists have no null, so a dictionary holding one is not written.
    EXPECT_FALSE(propertyListBytes(Value::dictionary({{"n", Value::null()}}), PropertyListFormat::Xml));
    // A text value whose bytes the binary writer cannot encode is refused too.
    EXPECT_FALSE(propertyListBytes(Value::dictionary({{"t", "\xC3"}}), PropertyListFormat::Binary));
}

TEST(KeyedArchive, DictionariesRoundTripKeyForKey) {
    Value root = sample();
    // Unlike a plain property list, an archive must keep a null, which is checked after the round
    // trip.
    root.set("null", Value::null());
    auto archive = archivedData(root);
    ASSERT_TRUE(archive);
    // Archives are binary property lists and start with this header.
    EXPECT_EQ(archive->substr(0, 8), "bplist00");
    auto back = unarchivedValue(*archive);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, root);
    EXPECT_TRUE((*back)["null"].isNull());
    EXPECT_EQ(back->dictionary().entries().front().first, "name");

    // The archive is what the platform's unarchiver reads: the keyed-archiver frame around a table.
    auto frame = propertyListFromBytes(*archive);
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame)["$archiver"].string(), "NSKeyedArchiver");
    EXPECT_EQ((*frame)["$version"].intValue(), 100000);
    // Slot 0 of the object table is the null placeholder, so the root is the object at index 1.
    EXPECT_EQ((*frame)["$objects"].at(0).string(), "$null");
    EXPECT_EQ((*frame)["$top"]["root"]["CF$UID"].intValue(), 1);

    // A lone string archives in place.
    EXPECT_EQ(unarchivedValue(*archivedData(Value("3F2504E0-4F89")))->string(), "3F2504E0-4F89");
}

// An archive written by hand with the mutable classes and boxed strings, as other writers make them.
std::string handWrittenArchive(const Value& objects, const Value& top) {
    // Wraps the given object table and top dictionary in the archiver frame and writes them as a
    // binary property list.
    return *propertyListBytes(Value::dictionary({{"$version", 100000},
                                                 {"$archiver", "NSKeyedArchiver"},
                                                 {"$top", top},
                                                 {"$objects", objects}}),
                              PropertyListFormat::Binary);
}

TEST(KeyedArchive, RefusesArchivesThatAreNotKeyedArchivesOrPointNowhere) {
    // A valid property list without the archiver frame is refused.
    EXPECT_FALSE(unarchivedValue(*propertyListBytes(Value::dictionary({{"a", 1}}), PropertyListFormat::Binary)));
    EXPECT_FALSE(unarchivedValue("garbage"));
    // Without UID nodes in Value the references are made here as integers, which are no references.
    const std::string fake = handWrittenArchive(Value::array({"$null", "x"}), Value::dictionary({{"root", 1}}));
    std::string error;
    EXPECT_FALSE(unarchivedValue(fake, &error));
    EXPECT_FALSE(error.empty());
}

// An archive whose "$objects" table the test fills with libplist nodes (references need UID nodes).
class RawArchive {
public:
    // Slot 0 holds the $null placeholder, so the first object added gets index 1.
    RawArchive() : m_objects(plist_new_array()) { add(plist_new_string("$null")); }
    // The table and every node appended to it are freed here; bytes works on a copy, so the table
    // stays usable.
    ~RawArchive() { plist_free(m_objects); }

    // Appends the object and returns the new slot's index; the table takes ownership of the
    // object.
    std::uint64_t add(plist_t object) {
        plist_array_append_item(m_objects, object);
        return plist_array_get_size(m_objects) - 1;
    }
    // A class description is a dictionary naming the class under $classname.
    std::uint64_t addClass(const char* name) {
        plist_t description = plist_new_dict();
        plist_dict_set_item(description, "$classname", plist_new_string(name));
        return add(description);
    }
    // An object of the class at `classReference` with reference lists under the given keys.
    static plist_t object(std::uint64_t classReference,
                          std::initializer_list<std::pair<const char*, std::vector<std::uint64_t>>> lists) {
        plist_t object = plist_new_dict();
        for (const auto& [key, members] : lists) {
            plist_t list = plist_new_array();
            for (std::uint64_t member : members) {
                plist_array_append_item(list, plist_new_uid(member));
            }
            plist_dict_set_item(object, key, list);
        }
        plist_dict_set_item(object, "$class", plist_new_uid(classReference));
        return object;
    }
    // Frames the table with root as the top reference and writes it as a binary property list. The
    // table is copied in, so freeing the frame afterwards leaves m_objects intact.
    std::string bytes(std::uint64_t root) {
        plist_t archive = plist_new_dict();
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "root", plist_new_uid(root));
        plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_dict_set_item(archive, "$version", plist_new_uint(100000));
        plist_dict_set_item(archive, "$top", top);
        plist_dict_set_item(archive, "$objects", plist_copy(m_objects));
        char* data = nullptr;
        uint32_t length = 0;
        plist_to_bin(archive, &data, &length);
        std::string out(data, length);
        plist_to_bin_free(data);
        plist_free(archive);
        return out;
    }

private:
    plist_t m_objects;
};

// The table is 0 null, 1 the mutable dictionary class, 2 the mutable string class, 3 the key, 4
// the boxed string and 5 the root. The reader must accept mutable classes and unbox NS.string,
// giving channel_type the text 1234.
TEST(KeyedArchive, ReadsMutableClassesAndBoxedStrings) {
    RawArchive archive;
    const std::uint64_t dictionaryClass = archive.addClass("NSMutableDictionary");
    const std::uint64_t stringClass = archive.addClass("NSMutableString");
    const std::uint64_t key = archive.add(plist_new_string("channel_type"));
    plist_t boxed = plist_new_dict();
    plist_dict_set_item(boxed, "NS.string", plist_new_string("1234"));
    plist_dict_set_item(boxed, "$class", plist_new_uid(stringClass));
    const std::uint64_t value = archive.add(boxed);
    const std::uint64_t root = archive.add(RawArchive::object(dictionaryClass, {{"NS.keys", {key}}, {"NS.objects", {value}}}));
    auto back = unarchivedValue(archive.bytes(root));
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["channel_type"].string(), "1234");
}

TEST(KeyedArchive, HostileReferencesAreRefused) {
    {
        RawArchive archive;
        const std::uint64_t arrayClass = archive.addClass("NSArray");
        // The table holds three entries, so reference 99 points outside it.
        const std::uint64_t root = archive.add(RawArchive::object(arrayClass, {{"NS.objects", {99}}}));
        std::string error;
        EXPECT_FALSE(unarchivedValue(archive.bytes(root), &error));
        EXPECT_NE(error.find("outside"), std::string::npos) << error;
    }
    {
        // An array that holds itself.
        RawArchive archive;
        const std::uint64_t arrayClass = archive.addClass("NSArray");
        // The array at slot 2 lists slot 2, so following it never ends; the reader must stop on
        // depth.
        const std::uint64_t root = archive.add(RawArchive::object(arrayClass, {{"NS.objects", {2}}}));
        std::string error;
        EXPECT_FALSE(unarchivedValue(archive.bytes(root), &error));
        EXPECT_NE(error.find("deeper"), std::string::npos) << error;
    }
    {
        // Forty arrays, each holding the next one twice: a table of forty objects, a tree of 2^40.
        RawArchive archive;
        const std::uint64_t arrayClass = archive.addClass("NSArray");
        const std::uint64_t first = 2;
        // Slot 2 + i lists slot 3 + i twice, and slot 41 is a leaf string. The table stays small,
        // but the full expansion doubles at each array, so the reader must stop on a count of
        // objects.
        for (std::uint64_t i = 0; i < 40; ++i) {
            const std::uint64_t next = first + i + 1;
            archive.add(i + 1 < 40 ? RawArchive::object(arrayClass, {{"NS.objects", {next, next}}})
                                   : plist_new_string("leaf"));
        }
        std::string error;
        EXPECT_FALSE(unarchivedValue(archive.bytes(first), &error));
        EXPECT_NE(error.find("too many"), std::string::npos) << error;
    }
    {
        RawArchive archive;
        // A class the reader does not handle is refused, and the message names it.
        const std::uint64_t unknownClass = archive.addClass("NSURL");
        const std::uint64_t root = archive.add(RawArchive::object(unknownClass, {}));
        std::string error;
        EXPECT_FALSE(unarchivedValue(archive.bytes(root), &error));
        EXPECT_NE(error.find("NSURL"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace oskit
