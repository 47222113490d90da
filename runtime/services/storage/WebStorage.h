#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tavix {

class BufferedStorage;

// The script's localStorage and sessionStorage. localStorage lives in the back end that init
// chooses (a sqlite file when the option "localStorageDb" names one, else the user-defaults suite
// of the game's identification); sessionStorage is one in-memory map per identification that lasts
// as long as the process, so a reload of the same game sees its session values again.
// Process-wide state, main thread only. Outside a running context (no back end) gets report
// missing values and empty texts, and changes are dropped.
//
// A change to localStorage is seen by every read at once (reads are served from memory) and
// reaches the disk in a batch, as in browsers: kCommitDelaySeconds after the first change of the
// batch (on the application's run loop), at once when the batch grows past kCommitChanges or
// kCommitBytes, and at flush() and shutdown(). The disk is written on a thread of its own
// (StorageWriter), so the main thread waits for it only at flush() and shutdown(), at most
// kFinalCommitTimeout. Each commit is atomic: a process killed outright keeps every committed
// batch whole and loses the changes of the batch under way.
class WebStorage {
public:
    static constexpr double kCommitDelaySeconds = 1.0;
    static constexpr std::uint64_t kCommitChanges = 1000;
    static constexpr std::uint64_t kCommitBytes = 1024 * 1024;
    // How long a flush or shutdown waits for the disk: well inside a stop signal's grace and an
    // app's time after it goes to the background.
    static constexpr std::chrono::milliseconds kFinalCommitTimeout{1500};

    // Mode 0 and 2: the start page's URL (its host, with the port, is the identification);
    // mode 1: an empty text (the option "wx.identification" is).
    static void init(const std::string& pageUrl);
    // Forgets the current session map (it stays for a later init), commits localStorage's changes
    // (waiting up to kFinalCommitTimeout) and closes the back end.
    static void shutdown();
    // Commits localStorage's changes now and waits until they are on the disk, at most `timeout`:
    // where a program may end without its teardown (the end of its run, a stop signal, a pause
    // that may be the last the app sees). True when they are.
    static bool flush(std::chrono::milliseconds timeout = kFinalCommitTimeout);
    // Whether localStorage has changes that are not committed yet.
    static bool hasPendingChanges();
    // shutdown, and forgets every session map too, as a new process starts without them (tests).
    static void forgetSessions();

    // The host of a URL as storage uses it: lower-cased, with its port, without user information.
    static std::string identificationOf(const std::string& pageUrl);
    static const std::string& currentIdentification();
    static BufferedStorage* backend();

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

    // The keys of sessionStorage in the order they were first set, as a JSON array.
    static std::string sessionGetItemKeyList();
    static void sessionSetItem(const std::string& key, const std::string& value);
    static std::string sessionGetItem(const std::string& key, bool& missing);
    static void sessionRemoveItem(const std::string& key);
    static void sessionClear();
};

}  // namespace tavix
