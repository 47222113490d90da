#pragma once

#include <cstdint>
#include <string>

namespace tavix {

class StorageBackend;

// The script's localStorage and sessionStorage. localStorage lives in the back end that init
// chooses (a sqlite file when the option "localStorageDb" names one, else the user-defaults suite
// of the game's identification); sessionStorage is one in-memory map per identification that lasts
// as long as the process, so a reload of the same game sees its session values again.
// Process-wide state, main thread only. Outside a running context (no back end) gets report
// missing values and empty texts, and changes are dropped.
class WebStorage {
public:
    // Mode 0 and 2: the start page's URL (its host, with the port, is the identification);
    // mode 1: an empty text (the option "wx.identification" is).
    static void init(const std::string& pageUrl);
    // Forgets the current session map (it stays for a later init) and closes the back end.
    static void shutdown();
    // shutdown, and forgets every session map too, as a new process starts without them (tests).
    static void forgetSessions();

    // The host of a URL as storage uses it: lower-cased, with its port, without user information.
    static std::string identificationOf(const std::string& pageUrl);
    static const std::string& currentIdentification();
    static StorageBackend* backend();

    // Moves on with every call that may change localStorage or sessionStorage (and every init and
    // shutdown), and never repeats in a process: a script keeps its key lists while it stands still.
    static std::uint64_t changeCount();

    static std::string localGetItemKeyList();
    // False, with nothing stored, when the item would grow localStorage past kStorageQuotaUnits.
    // An item that does not grow is stored even then, and data already past the quota stays
    // readable, as in browsers.
    static bool localSetItem(const std::string& key, const std::string& value);
    static std::string localGetItem(const std::string& key, bool& missing);
    static void localRemoveItem(const std::string& key);
    static void localClear();

    static void sessionSetItem(const std::string& key, const std::string& value);
    static std::string sessionGetItem(const std::string& key, bool& missing);
    static void sessionRemoveItem(const std::string& key);
    static void sessionClear();
};

}  // namespace tavix
