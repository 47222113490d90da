#pragma once

#include <array>
#include <memory>
#include <mutex>

typedef void CURLSH;

namespace oskit::net {

// One cookie engine (with DNS and TLS session caches) shared by every transfer that uses it, as a
// platform URL session shares its cookie storage. Safe from any thread.
class CookieStore {
public:
    CookieStore();
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    // The process's store.
    static std::shared_ptr<CookieStore> shared();

    CURLSH* handle() const { return m_share; }

private:
    // One lock per curl_lock_data kind.
    std::array<std::mutex, 8> m_locks;
    CURLSH* m_share = nullptr;

    friend struct CookieStoreLocking;
};

// Starts libcurl once per process; every user of curl calls it first.
void ensureCurlStarted();

}  // namespace oskit::net
