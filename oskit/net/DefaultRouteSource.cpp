/*
 * Turns the kernel's route tables into reachability flags. flagsFromRouteTables parses the text of
 * /proc/net/route and /proc/net/ipv6_route and keeps the best interface with an active default
 * route. currentFlags reads both files from m_directory. The constructor starts a thread that
 * rereads them every interval and posts a change only when the flags differ from the last reading.
 * The destructor sets m_stopping under the mutex, wakes the thread and joins it.
 */
#include "oskit/net/DefaultRouteSource.h"

#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace oskit::net {

namespace {

std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path);
    // A missing or unreadable file gives nullopt instead of an empty table.
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

bool isCellular(const std::string& interface) {
    for (const char* prefix : {"wwan", "rmnet", "ppp", "ccmni"}) {
        if (interface.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// 0 when there is no usable default route, else reachable (and WWAN for a cellular interface).
std::uint32_t flagsForInterface(const std::string& interface) {
    if (interface.empty() || interface == "lo") {
        return 0;
    }
    return kReachabilityReachable | (isCellular(interface) ? kReachabilityIsWWAN : 0u);
}

}  // namespace

std::uint32_t DefaultRouteSource::flagsFromRouteTables(const std::string& ipv4Routes,
                                                       const std::string& ipv6Routes) {
    std::uint32_t best = 0;
    // The first route found is kept unless a later non-cellular one replaces a cellular one. wwan0
    // then eth0 ends with eth0, and eth0 then wwan0 keeps eth0.
    auto consider = [&best](const std::string& interface) {
        std::uint32_t flags = flagsForInterface(interface);
        // A non-cellular route wins: the platform prefers Wi-Fi when both are up.
        if (flags && (!best || (best & kReachabilityIsWWAN))) {
            best = flags;
        }
    };
    // Iface Destination Gateway Flags ... Mask ...: a default route has destination and mask 0
    // and the up flag (0x1).
    std::istringstream v4(ipv4Routes);
    for (std::string line; std::getline(v4, line);) {
        auto w = words(line);
        // The header row and non-default routes fail these column tests. Flags are parsed as hex,
        // so "0003" has the up bit.
        if (w.size() >= 8 && w[1] == "00000000" && w[7] == "00000000" &&
            (std::strtoul(w[3].c_str(), nullptr, 16) & 0x1)) {
            consider(w[0]);
        }
    }
    // Destination PrefixLength Source SourcePrefix NextHop Metric RefCnt Use Flags Iface.
    std::istringstream v6(ipv6Routes);
    for (std::string line; std::getline(v6, line);) {
        auto w = words(line);
        // In the IPv6 table a default route has 32 zero hex digits and a prefix length of 00.
        // Routes whose flags carry 0x200 are skipped as well.
        if (w.size() >= 10 && w[0] == std::string(32, '0') && w[1] == "00" &&
            (std::strtoul(w[8].c_str(), nullptr, 16) & 0x1) &&
            !(std::strtoul(w[8].c_str(), nullptr, 16) & 0x200)) {
            consider(w[9]);
        }
    }
    return best;
}

DefaultRouteSource::DefaultRouteSource(RunLoop& loop, std::string procNetDirectory, double intervalSeconds)
    : ReachabilitySource(loop), m_directory(std::move(procNetDirectory)), m_interval(intervalSeconds) {
    m_thread = std::thread([this] { watch(); });
}

DefaultRouteSource::~DefaultRouteSource() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::optional<std::uint32_t> DefaultRouteSource::currentFlags() {
    auto v4 = readText(m_directory + "/route");
    auto v6 = readText(m_directory + "/ipv6_route");
    if (!v4 && !v6) {
        return std::nullopt;
    }
    // When only one file can be read, the other counts as an empty table.
    return flagsFromRouteTables(v4.value_or(""), v6.value_or(""));
}

void DefaultRouteSource::watch() {
    pthread_setname_np(pthread_self(), "TavixReachable");
    std::optional<std::uint32_t> last = currentFlags();
    std::unique_lock lock(m_mutex);
    for (;;) {
        // wait_for returns true once m_stopping is set, either at a wakeup or when the interval
        // ends.
        if (m_wake.wait_for(lock, std::chrono::duration<double>(m_interval), [this] { return m_stopping; })) {
            return;
        }
        // The lock is released while the files are read, so the destructor is not held up by slow
        // I/O.
        lock.unlock();
        std::optional<std::uint32_t> now = currentFlags();
        // A failed reading posts nothing but still becomes `last`. The next successful reading is
        // then posted even if it matches the one before the failure.
        if (now && now != last) {
            postChange(*now);
        }
        last = now;
        lock.lock();
    }
}

}  // namespace oskit::net
