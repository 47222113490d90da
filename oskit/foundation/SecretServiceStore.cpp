/*
 * Keeps byte strings in the desktop Secret Service through libsecret, each item tagged with three
 * string attributes: the store's keychain name and the caller's service and account. Each of
 * store, lookup and clear first rejects service or account text that is not valid UTF-8. It then
 * makes one blocking libsecret call under a Deadline, whose watcher thread cancels the call after
 * kOperationSeconds. A cancelled or failing call is logged through failed and reported as Failed.
 * isRunning works apart from these: it asks the session bus on a detached thread whether the
 * Secret Service name has an owner, and stops waiting after the caller's time-out.
 */
#include "oskit/foundation/SecretServiceStore.h"

#include "oskit/foundation/Log.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace oskit {

namespace {

// The time each blocking libsecret call gets before its Deadline cancels it.
constexpr double kOperationSeconds = 3;

const SecretSchema* schema() {
    // Built once on first use and returned by address, so every call passes the same schema; the
    // attribute names here must match the names passed to each call below, and the entry with a
    // null name ends the list.
    static const SecretSchema keychainSchema = {"org.tavix.Keychain",
                                                SECRET_SCHEMA_NONE,
                                                {{"keychain", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                 {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                 {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                 {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                                0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &keychainSchema;
}

// A one-shot signal a worker thread waits on for at most a given time.
struct Signal {
    std::mutex mutex;
    std::condition_variable changed;
    // Stays true once set, so a waitFor that begins after set returns at once.
    bool done = false;

    void set() {
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    }
    bool waitFor(double seconds) {
        std::unique_lock lock(mutex);
        // True when set came before the time ran out, false on time-out; the predicate also
        // absorbs spurious wake-ups.
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done; });
    }
};

// Cancels a libsecret call that takes longer than kOperationSeconds.
class Deadline {
public:
    Deadline() : m_cancellable(g_cancellable_new()), m_signal(std::make_shared<Signal>()) {
        // The watcher thread holds its own reference, so the cancellable it cancels stays alive
        // however the two threads' unrefs are ordered.
        GCancellable* cancellable = G_CANCELLABLE(g_object_ref(m_cancellable));
        m_watch = std::thread([cancellable, signal = m_signal] {
            // Times out only when the destructor has not signalled within kOperationSeconds, that
            // is, while the libsecret call is still running; the cancel then makes that blocking
            // call return with an error.
            if (!signal->waitFor(kOperationSeconds)) {
                g_cancellable_cancel(cancellable);
            }
            g_object_unref(cancellable);
        });
    }
    ~Deadline() {
        // Waking the watcher first lets join return as soon as the call is done instead of after
        // the full kOperationSeconds.
        m_signal->set();
        m_watch.join();
        // Drops the reference from g_cancellable_new; the watcher dropped its own before join
        // returned.
        g_object_unref(m_cancellable);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }

private:
    GCancellable* m_cancellable;
    std::shared_ptr<Signal> m_signal;
    std::thread m_watch;
};

// Attribute values go to libsecret as C strings; checking them here turns bad text into Failed
// without any call. The secret bytes themselves are not checked.
bool utf8(const std::string& text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

SecretServiceStore::Result failed(const char* what, GError* error) {
    // A null error is logged as "no answer".
    nsLog("Keychain: the Secret Service could not %s: %s", what, error ? error->message : "no answer");
    // Frees the error through this function's own copy of the pointer; the caller's variable is
    // left as it was.
    g_clear_error(&error);
    return SecretServiceStore::Result::Failed;
}

}  // namespace

bool SecretServiceStore::isRunning(double timeoutSeconds) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // With no session bus address (unset or empty) there is nothing to ask, so no thread is
    // started.
    if (!address || !*address) {
        return false;
    }
    struct Probe : Signal {
        bool running = false;
    };
    // Shared with the thread, so an answer arriving after this function has returned still writes
    // into live memory.
    auto probe = std::make_shared<Probe>();
    // For example 0.5 seconds becomes 500 ms, the time-out of the NameHasOwner call itself.
    const int timeoutMs = static_cast<int>(timeoutSeconds * 1000);
    // Connecting has no time-out of its own: the probe runs on a thread of its own that is left
    // behind when the bus does not answer in time.
    std::thread([probe, address = std::string(address), timeoutMs] {
        GError* error = nullptr;
        bool running = false;
        // With these flags the connection authenticates and registers with the bus, so it can call
        // the bus daemon's own methods.
        const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        if (GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr,
                                                                          &error)) {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
                timeoutMs, nullptr, &error);
            if (reply) {
                gboolean owned = FALSE;
                g_variant_get(reply, "(b)", &owned);
                running = owned;
                g_variant_unref(reply);
            }
            // Any failure, to connect or to call, leaves running false.
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_clear_error(&error);
        std::lock_guard lock(probe->mutex);
        probe->running = running;
        probe->done = true;
        probe->changed.notify_all();
    }).detach();
    std::unique_lock lock(probe->mutex);
    probe->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return probe->done; });
    // On time-out done is still false, so a thread that answers late counts as not running.
    return probe->done && probe->running;
}

SecretServiceStore::Result SecretServiceStore::store(const std::string& service, const std::string& account,
                                                     const std::string& data) {
    if (!utf8(service) || !utf8(account)) {
        return Result::Failed;
    }
    // Declared before the call so its cancellable covers it; leaving the method destroys it, which
    // stops and joins the watcher.
    Deadline deadline;
    GError* error = nullptr;
    // The length is passed, so data may hold any bytes, zeros included.
    SecretValue* value = secret_value_new(data.data(), static_cast<gssize>(data.size()), "application/octet-stream");
    // The label shown to the user: a fixed prefix followed by the service.
    const std::string label = "Tavix keychain: " + service;
    // The attribute pairs after the error follow the schema's names and end with nullptr; the
    // value is unreffed after the call whatever its outcome.
    const gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, deadline.cancellable(), &error, "keychain",
        m_keychain.c_str(), "service", service.c_str(), "account", account.c_str(), nullptr);
    secret_value_unref(value);
    return stored ? Result::Done : failed("store an item", error);
}

SecretServiceStore::Result SecretServiceStore::lookup(const std::string& service, const std::string& account,
                                                      std::string& data) {
    if (!utf8(service) || !utf8(account)) {
        return Result::Failed;
    }
    Deadline deadline;
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(schema(), deadline.cancellable(), &error, "keychain",
                                                             m_keychain.c_str(), "service", service.c_str(),
                                                             "account", account.c_str(), nullptr);
    // The error is checked before the value: a null value with no error means no item matched.
    if (error) {
        return failed("look an item up", error);
    }
    if (!value) {
        return Result::NotFound;
    }
    gsize length = 0;
    // The bytes belong to value, so they are copied into data before the unref; on Failed or
    // NotFound data is left as it was.
    const gchar* bytes = secret_value_get(value, &length);
    data.assign(bytes, length);
    secret_value_unref(value);
    return Result::Done;
}

SecretServiceStore::Result SecretServiceStore::clear(const std::string& service, const std::string& account) {
    if (!utf8(service) || !utf8(account)) {
        return Result::Failed;
    }
    Deadline deadline;
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(schema(), deadline.cancellable(), &error, "keychain",
                                                        m_keychain.c_str(), "service", service.c_str(), "account",
                                                        account.c_str(), nullptr);
    if (error) {
        return failed("remove an item", error);
    }
    // False with no error means nothing matched the three attributes.
    return removed ? Result::Done : Result::NotFound;
}

}  // namespace oskit
