#pragma once

// Deterministic mutations of real input for the hostile-input tests: a seed file is changed by a few
// edits at a time (bits flipped, bytes set to edge values, cuts, length fields grown, pieces
// duplicated or dropped) and each changed copy goes to the parser under test. The same seed number
// gives the same cases on every machine; a failing case prints its edits in the form a test table
// keeps as a regression row.
//
// TAVIX_MUTATIONS=N runs N cases per seed instead of a test's own count, and TAVIX_MUTATION_SEED=S
// starts the search elsewhere: longer runs by hand go deeper without changing what the suite runs.
// TAVIX_MUTATION_TRACE=1 prints each case before it runs, for a case that crashes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::test {

using Bytes = std::vector<uint8_t>;

// One change to a byte string. Offsets past the end are taken modulo the size when applied, so an
// edit stays meaningful after an earlier one shortened the bytes.
struct Edit {
    enum class Kind {
        FlipBit,    // bit `value` of the byte at `at`
        SetByte,    // the byte at `at` becomes `value`
        Truncate,   // everything from `at` on is dropped
        Put16LE,    // a little-endian 16-bit field at `at` becomes `value`
        Put32LE,    // the same, 32 bits
        Put32BE,    // the same, big-endian
        Duplicate,  // `length` bytes from `at` are inserted again right after themselves
        Remove,     // `length` bytes from `at` are dropped
    };
    Kind kind;
    size_t at;
    uint64_t value = 0;
    size_t length = 0;
};

inline const char* editName(Edit::Kind kind) {
    switch (kind) {
        case Edit::Kind::FlipBit:
            return "FlipBit";
        case Edit::Kind::SetByte:
            return "SetByte";
        case Edit::Kind::Truncate:
            return "Truncate";
        case Edit::Kind::Put16LE:
            return "Put16LE";
        case Edit::Kind::Put32LE:
            return "Put32LE";
        case Edit::Kind::Put32BE:
            return "Put32BE";
        case Edit::Kind::Duplicate:
            return "Duplicate";
        case Edit::Kind::Remove:
            return "Remove";
    }
    return "?";
}

// The edits as C++ initialisers, ready to paste into a regression table.
inline std::string describe(const std::vector<Edit>& edits) {
    std::string text = "{";
    for (const Edit& edit : edits) {
        text += "{Edit::Kind::" + std::string(editName(edit.kind)) + ", " + std::to_string(edit.at) + ", " +
                std::to_string(edit.value) + ", " + std::to_string(edit.length) + "}, ";
    }
    return text + "}";
}

inline void applyEdit(Bytes& bytes, const Edit& edit) {
    if (bytes.empty()) {
        return;
    }
    const size_t at = edit.at % bytes.size();
    auto put = [&](int width, bool bigEndian) {
        for (int i = 0; i < width && at + static_cast<size_t>(i) < bytes.size(); ++i) {
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(edit.value >> shift);
        }
    };
    switch (edit.kind) {
        case Edit::Kind::FlipBit:
            bytes[at] ^= static_cast<uint8_t>(1u << (edit.value % 8));
            break;
        case Edit::Kind::SetByte:
            bytes[at] = static_cast<uint8_t>(edit.value);
            break;
        case Edit::Kind::Truncate:
            bytes.resize(at);
            break;
        case Edit::Kind::Put16LE:
            put(2, false);
            break;
        case Edit::Kind::Put32LE:
            put(4, false);
            break;
        case Edit::Kind::Put32BE:
            put(4, true);
            break;
        case Edit::Kind::Duplicate: {
            const size_t length = std::min(edit.length, bytes.size() - at);
            const Bytes piece(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at + length), piece.begin(),
                         piece.end());
            break;
        }
        case Edit::Kind::Remove: {
            const size_t length = std::min(edit.length, bytes.size() - at);
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
            break;
        }
    }
}

inline Bytes applyEdits(Bytes bytes, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) {
        applyEdit(bytes, edit);
    }
    return bytes;
}

// A number from the environment, or `fallback` when it is unset or not a number.
inline uint64_t mutationSetting(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) {
        return fallback;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return end && *end == 0 ? value : fallback;
}

// Cases per seed: the test's own count unless TAVIX_MUTATIONS asks for another.
inline size_t mutationCount(size_t fallback) {
    return static_cast<size_t>(mutationSetting("TAVIX_MUTATIONS", fallback));
}

// Edits for one seed, drawn from a generator seeded by the seed's name (and TAVIX_MUTATION_SEED), so
// every seed has its own sequence and adding a seed changes no other's cases.
class Mutator {
public:
    Mutator(std::string_view seedName, size_t seedSize)
        : m_size(std::max<size_t>(seedSize, 1)), m_random(seedFor(seedName)) {}

    // One to four edits, most near the start, where headers and their length fields are.
    std::vector<Edit> next() {
        std::vector<Edit> edits;
        const int count = 1 + static_cast<int>(below(4));
        for (int i = 0; i < count; ++i) {
            edits.push_back(oneEdit());
        }
        return edits;
    }

private:
    static uint64_t seedFor(std::string_view name) {
        uint64_t hash = 1469598103934665603ull;  // FNV-1a: the same on every platform
        for (char c : name) {
            hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        }
        return hash ^ mutationSetting("TAVIX_MUTATION_SEED", 0);
    }

    // Plain modulo: the standard distributions differ between library implementations.
    uint64_t below(uint64_t bound) { return bound ? m_random() % bound : 0; }

    size_t offset() {
        const size_t head = std::min<size_t>(m_size, 128);
        return static_cast<size_t>(below(2) ? below(head) : below(m_size));
    }

    uint64_t grownLength() {
        static constexpr uint64_t kValues[] = {0,          1,          0x7F,       0x80,      0xFF,
                                               0x7FFF,     0x8000,     0xFFFF,     0x10000,   0x7FFFFFFF,
                                               0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x40000000};
        return below(3) ? kValues[below(std::size(kValues))] : m_random() & 0xFFFFFFFF;
    }

    Edit oneEdit() {
        static constexpr uint8_t kEdgeBytes[] = {0x00, 0xFF, 0x7F, 0x80};
        switch (below(10)) {
            case 0:
            case 1:
                return {Edit::Kind::FlipBit, offset(), below(8)};
            case 2:
            case 3:
                return {Edit::Kind::SetByte, offset(), kEdgeBytes[below(std::size(kEdgeBytes))]};
            case 4:
                return {Edit::Kind::Truncate, static_cast<size_t>(below(m_size))};
            case 5:
                return {Edit::Kind::Put16LE, offset(), grownLength() & 0xFFFF};
            case 6:
                return {Edit::Kind::Put32LE, offset(), grownLength()};
            case 7:
                return {Edit::Kind::Put32BE, offset(), grownLength()};
            case 8:
                return {Edit::Kind::Duplicate, offset(), 0,
                        1 + static_cast<size_t>(below(std::min<size_t>(m_size, 256)))};
            default:
                return {Edit::Kind::Remove, offset(), 0, 1 + static_cast<size_t>(below(16))};
        }
    }

    size_t m_size;
    std::mt19937_64 m_random;
};

// A real input the mutants are made from.
struct Seed {
    std::string name;
    Bytes bytes;
};

// A case mutation once found, kept so that it stays mended: its seed and its edits.
struct Regression {
    std::string seed;
    std::vector<Edit> edits;
};

// Runs `check` (bytes in, "" or what went wrong out) on every regression, on each seed whole, and
// on `count` mutants of each seed (TAVIX_MUTATIONS overrides the count); a fault fails the test
// with the seed and the edits that make it, and ends that seed's mutants.
template <typename Check>
void checkMutants(const std::vector<Seed>& seeds, const std::vector<Regression>& regressions, size_t count,
                  Check&& check) {
    for (const Regression& regression : regressions) {
        bool found = false;
        for (const Seed& seed : seeds) {
            if (seed.name == regression.seed) {
                found = true;
                EXPECT_EQ(check(applyEdits(seed.bytes, regression.edits)), "")
                    << seed.name << " " << describe(regression.edits);
            }
        }
        EXPECT_TRUE(found) << "no seed " << regression.seed;
    }
    for (const Seed& seed : seeds) {
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
        EXPECT_EQ(check(seed.bytes), "") << seed.name << " itself";
        Mutator mutator(seed.name, seed.bytes.size());
        const size_t cases = mutationCount(count);
        // A crash ends the process before a failure can name its case: TAVIX_MUTATION_TRACE=1 names
        // each one before it runs, the last line then being the regression row.
        const bool trace = mutationSetting("TAVIX_MUTATION_TRACE", 0) != 0;
        for (size_t i = 0; i < cases; ++i) {
            const std::vector<Edit> edits = mutator.next();
            if (trace) {
                std::fprintf(stderr, "mutant %s %s\n", seed.name.c_str(), describe(edits).c_str());
            }
            const std::string problem = check(applyEdits(seed.bytes, edits));
            if (!problem.empty()) {
                ADD_FAILURE() << problem << " after " << seed.name << " " << describe(edits);
                break;
            }
        }
    }
}

inline Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace tavix::test
