/*
 * Tracks a low-memory state, in MiB, from the application's memory-warning notification and the
 * process's resident size. A warning only sets a pending flag. lowMemory, which callers poll,
 * turns that flag into the low state, and ends the low state once no warning is pending and
 * resident memory is under 40 % of physical memory.
 */
#include "runtime/host/MemoryUsageInfo.h"

#include <syslog.h>

#include "oskit/app/Application.h"
#include "oskit/app/DeviceFacts.h"

namespace tavix {

namespace {

constexpr double kMiB = 1.0 / (1024.0 * 1024.0);

}  // namespace

MemoryUsageInfo::MemoryUsageInfo(ResidentReader reader)
    : m_totalMemory(getTotalMemorySize()), m_reader(std::move(reader)) {
    if (oskit::Application* app = oskit::Application::current()) {
        m_observer = app->addObserver(oskit::AppNotification::DidReceiveMemoryWarning,
                                      [this] { handleMemoryWarning(); });
    }
}

MemoryUsageInfo::~MemoryUsageInfo() {
    if (oskit::Application* app = oskit::Application::current(); app && m_observer) {
        app->removeObserver(m_observer);
    }
}

double MemoryUsageInfo::getTotalMemorySize() {
    return static_cast<double>(oskit::DeviceFacts::current().physicalMemoryBytes) * kMiB;
}

double MemoryUsageInfo::usedMemory() const {
    // An injected reader replaces the platform's resident-size query.
    const double bytes = m_reader ? m_reader() : static_cast<double>(oskit::residentMemoryBytes());
    return bytes * kMiB;
}

bool MemoryUsageInfo::lowMemory() {
    if (!m_lowMemory) {
        if (m_didReceiveMemoryWarning) {
            m_lowMemory = true;
            syslog(LOG_NOTICE, "_lowMemory = true;");
            m_didReceiveMemoryWarning = false;
        }
    } else if (!m_didReceiveMemoryWarning && usedMemory() < 0.4 * m_totalMemory) {
        m_lowMemory = false;
        syslog(LOG_NOTICE, "_lowMemory = false;");
    }
    return m_lowMemory;
}

}  // namespace tavix
