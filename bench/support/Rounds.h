#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavix::bench {

// The least, middle and greatest of a set of measurements (the median of an even count is the
// mean of the two middle ones); all zero for none.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
    size_t count = 0;
};
Spread spreadOf(std::vector<double> values);

// The order in which `sides` competitors run in round `round`: rotated by one each round, so each
// goes first in turn, and backwards every other turn through the sides, so none always follows the
// same other's work.
std::vector<int> roundOrder(int sides, int round);

// Prints one line: the label, then min / median / max of the values with `digits` decimals over
// the rounds, and the goal text when there is one.
void printSpread(const std::string& label, const std::vector<double>& values, int digits = 2,
                 const std::string& goal = "");

// CPU time the calling thread has used, in seconds: on a shared machine it tells the work apart
// from the waiting for a core that wall time also counts.
double threadCpuSeconds();

// CPU time the whole process (every thread, user and system) has used, in seconds.
double processCpuSeconds();

// The ids of the process's threads named `name` at the moment.
std::vector<int> threadsNamed(const std::string& name);
// CPU time the given threads of this process have used, in seconds (from the scheduler's
// nanosecond account; a thread that has ended counts nothing): tells one thread's share of the
// process's work, such as a library's own thread, from the rest.
double threadsCpuSeconds(const std::vector<int>& threads);

// Per-round ratios a[i] / b[i] (rounds where b[i] is not positive are left out).
std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace tavix::bench
