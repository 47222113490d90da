#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"

namespace oskit {

// One suite of user defaults: named values that outlive the process, kept as one JSON object per
// suite in AppPaths::libraryDirectory() + "/Preferences". All UserDefaults of one suite in a
// process share its values, read from the file on first use; synchronize writes them back
// atomically. Safe from any thread.
class UserDefaults {
public:
    explicit UserDefaults(const std::string& suiteName);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // A string value as it is; a number as its text; none for any other value or a missing key.
    std::optional<std::string> stringForKey(const std::string& key) const;
    bool hasObjectForKey(const std::string& key) const;
    void setString(const std::string& key, const std::string& value);
    // Any property-list value (nothing for a missing key). Data is kept as an object
    // {"$data": Base64 text}, so such a dictionary reads back as data.
    Value objectForKey(const std::string& key) const;
    // Stores a copy of `value`; nothing removes the key.
    void setObject(const std::string& key, const Value& value);
    // The value's integerValue / boolValue; 0 and false for a missing key.
    std::int64_t integerForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    // One change of a batch: the key set to the value, or removed where the value is absent.
    struct Change {
        std::string key;
        Value value;
    };
    // Makes the changes as one step, in order, after removing every key when `removeAll`: a
    // synchronize from another thread writes all of them or none.
    void applyChanges(const std::vector<Change>& changes, bool removeAll = false);
    // Every key of the suite, in the file's order (sorted).
    std::vector<std::string> keys() const;
    // Writes the suite's file when it changed since it was read or last written; false when the
    // write failed (the values stay in memory and a later call tries again).
    bool synchronize();
    // The size in bytes of the suite's file once synchronized: the file's own when nothing changed
    // since it was read or written (none when it cannot be examined), else what the values take
    // written out.
    std::optional<std::uint64_t> fileSize() const;
    // synchronize for every suite this process read or set: what a program ending without its
    // teardown (a stop signal) calls last.
    static bool synchronizeAll();

    // The application's own suite (the standard defaults): named after the main bundle's
    // identifier, "standard" when it has none.
    static std::string standardSuiteName();
    // The suite's file; any suite name gives a file name of its own (escapedFileName).
    static std::string suitePath(const std::string& suiteName);
    // Forgets what this process read or set, so the next use reads the files again, as a new
    // process would (tests). UserDefaults made before keep their old values.
    static void forgetLoadedSuites();

    // The shared values of one suite (defined in the source).
    struct Suite;

private:
    static bool writeIfChanged(Suite& suite);

    std::shared_ptr<Suite> m_suite;
};

}  // namespace oskit
