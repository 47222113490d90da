/*
 * Wraps a curl share handle that shares cookies, DNS results and TLS sessions among the transfers
 * attached to it. curl calls the static lock and unlock callbacks with this store as user data.
 * Each call locks or unlocks the mutex picked for that kind of shared data, which lets transfers
 * on different threads use the share. shared() gives one store for the whole process.
 */
#include "oskit/net/CookieStore.h"

#include <curl/curl.h>

namespace oskit::net {

struct CookieStoreLocking {
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<CookieStore*>(user)->m_locks[index(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<CookieStore*>(user)->m_locks[index(data)].unlock();
    }
    // Each curl_lock_data value maps to one of the eight mutexes in m_locks.
    static size_t index(curl_lock_data data) { return static_cast<size_t>(data) % 8; }
};

void ensureCurlStarted() {
    static std::once_flag once;
    // call_once runs curl_global_init a single time even when many threads call this at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CookieStore::CookieStore() {
    ensureCurlStarted();
    m_share = curl_share_init();
    if (!m_share) {
        // If curl cannot make a share, handle() returns null.
        return;
    }
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CookieStoreLocking::lock);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CookieStoreLocking::unlock);
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

CookieStore::~CookieStore() {
    if (m_share) {
        curl_share_cleanup(m_share);
    }
}

std::shared_ptr<CookieStore> CookieStore::shared() {
    // A function-local static is created on the first call, in a thread-safe way, and every later
    // call returns the same store.
    static std::shared_ptr<CookieStore> store = std::make_shared<CookieStore>();
    return store;
}

}  // namespace oskit::net
