#include "bench/support/Rounds.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tavix::bench {

Spread spreadOf(std::vector<double> values) {
    Spread spread;
    spread.count = values.size();
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    spread.min = values.front();
    spread.max = values.back();
    spread.median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return spread;
}

std::vector<int> roundOrder(int sides, int round) {
    // Every other turn through the sides runs backwards, so that each side also comes after each of
    // the others equally often: what the side before leaves behind (a heap block given back, a
    // cache filled with its data) falls on all alike. Forwards only, with three sides one side always
    // came after the same other, which moved a decode ratio by 4%.
    const bool backwards = (round / sides) % 2 == 1;
    std::vector<int> order;
    for (int i = 0; i < sides; ++i) {
        order.push_back(backwards ? ((round - i) % sides + sides) % sides : (i + round) % sides);
    }
    return order;
}

void printSpread(const std::string& label, const std::vector<double>& values, int digits,
                 const std::string& goal) {
    const Spread spread = spreadOf(values);
    std::printf("%-36s min %.*f  median %.*f  max %.*f  (%zu rounds)%s%s\n", label.c_str(), digits, spread.min,
                digits, spread.median, digits, spread.max, spread.count, goal.empty() ? "" : "  goal: ",
                goal.c_str());
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::vector<int> threadsNamed(const std::string& name) {
    std::vector<int> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) {
            threads.push_back(std::atoi(task.path().filename().c_str()));
        }
    }
    return threads;
}

double threadsCpuSeconds(const std::vector<int>& threads) {
    double seconds = 0;
    for (int thread : threads) {
        // The first field is the time on a CPU in nanoseconds.
        std::FILE* file = std::fopen(("/proc/self/task/" + std::to_string(thread) + "/schedstat").c_str(), "r");
        unsigned long long nanoseconds = 0;
        if (file && std::fscanf(file, "%llu", &nanoseconds) == 1) {
            seconds += static_cast<double>(nanoseconds) / 1e9;
        }
        if (file) {
            std::fclose(file);
        }
    }
    return seconds;
}

std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (b[i] > 0) {
            out.push_back(a[i] / b[i]);
        }
    }
    return out;
}

}  // namespace tavix::bench
