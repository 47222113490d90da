#pragma once

#include <functional>

namespace tavix {

// Watches for low memory: low from a memory warning until resident memory falls below 40 % of
// physical memory.
class MemoryUsageInfo {
public:
    // Resident bytes of this process; tests inject their own reading.
    using ResidentReader = std::function<double()>;

    explicit MemoryUsageInfo(ResidentReader reader = {});
    ~MemoryUsageInfo();
    MemoryUsageInfo(const MemoryUsageInfo&) = delete;
    MemoryUsageInfo& operator=(const MemoryUsageInfo&) = delete;

    static double getTotalMemorySize();  // MiB
    double usedMemory() const;           // MiB; 0 when it cannot be read
    double totalMemory() const { return m_totalMemory; }
    void handleMemoryWarning() { m_didReceiveMemoryWarning = true; }
    bool lowMemory();

private:
    bool m_didReceiveMemoryWarning = false;
    bool m_lowMemory = false;
    double m_totalMemory = 0;
    ResidentReader m_reader;
    unsigned long long m_observer = 0;
};

}  // namespace tavix
