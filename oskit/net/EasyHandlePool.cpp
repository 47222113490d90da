#include "oskit/net/EasyHandlePool.h"

#include <curl/curl.h>

namespace oskit::net {

void EasyHandlePool::clear() {
    for (const Idle& idle : m_idle) {
        curl_easy_cleanup(idle.easy);
    }
    m_idle.clear();
}

EasyHandlePool::Handle EasyHandlePool::take() {
    if (m_idle.empty()) {
        return {curl_easy_init(), false};
    }
    Handle handle{m_idle.back().easy, m_idle.back().configured};
    m_idle.pop_back();
    return handle;
}

void EasyHandlePool::give(CURL* easy, bool keepOptions, Clock::time_point now) {
    if (!easy) {
        return;
    }
    if (m_idle.size() >= m_capacity) {
        curl_easy_cleanup(easy);
        return;
    }
    if (keepOptions) {
        // The error text buffer belongs to the finished transfer.
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    } else {
        // curl_easy_reset drops the handle's list of cookie files without freeing it (a leak on
        // every reuse); clearing it first frees it. Shared cookies stay in their share.
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, static_cast<char*>(nullptr));
        curl_easy_reset(easy);
    }
    m_idle.push_back({easy, keepOptions, now});
}

void EasyHandlePool::trim(Clock::time_point now) {
    while (!m_idle.empty() && now - m_idle.front().since > m_keep) {
        curl_easy_cleanup(m_idle.front().easy);
        m_idle.pop_front();
    }
}

}  // namespace oskit::net
