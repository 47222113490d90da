/*
 * Delivers readings to one replaceable handler on the run loop; queued reports hold the shared
 * state weakly, so those still pending when the source is destroyed do nothing.
 */
#include "oskit/net/ReachabilitySource.h"

namespace oskit::net {

ReachabilitySource::ReachabilitySource(RunLoop& loop) : m_loop(loop) {}

ReachabilitySource::~ReachabilitySource() = default;

void ReachabilitySource::setChangeHandler(ChangeHandler handler) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->handler = std::move(handler);
}

void ReachabilitySource::postChange(std::uint32_t flags) {
    std::weak_ptr<Shared> weak = m_shared;
    m_loop.post([weak, flags] {
        std::shared_ptr<Shared> shared = weak.lock();
        if (!shared) {
            return;
        }
        ChangeHandler handler;
        {
            std::lock_guard lock(shared->mutex);
            // Copied under the lock and called outside it, so the handler may call
            // setChangeHandler without deadlocking.
            handler = shared->handler;
        }
        if (handler) {
            handler(flags);
        }
    });
}

}  // namespace oskit::net
