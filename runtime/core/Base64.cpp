/*
 * Base64 over caller buffers, with std::string wrappers that reserve the worst case and shrink to
 * what was written. A 256-entry table, built at compile time from the alphabet, maps each
 * character to its 6-bit value or to a skip mark.
 */
#include "runtime/core/Base64.h"

#include <array>

namespace tavix {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kNotInAlphabet = -1;

constexpr std::array<int8_t, 256> makeDecodeTable() {
    std::array<int8_t, 256> table{};
    table.fill(kNotInAlphabet);
    for (int i = 0; i < 64; ++i) {
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    return table;
}

constexpr std::array<int8_t, 256> kDecodeTable = makeDecodeTable();

}  // namespace

long encodeBase64(const uint8_t* bytes, size_t n, char* output, size_t outputSize) {
    size_t out = 0;
    for (size_t i = 0; i < n; i += 3) {
        // Each group needs four characters plus room for the NUL. base64Encode's size (n + 2) / 3
        // * 4 + 1 leaves exactly that for the last group; for example, n = 4 gives 9.
        if (outputSize - out < 5) {
            return -1;
        }
        size_t left = n - i;
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (left > 1) {
            group |= uint32_t(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            group |= bytes[i + 2];
        }
        output[out++] = kAlphabet[(group >> 18) & 63];
        output[out++] = kAlphabet[(group >> 12) & 63];
        // When fewer than three bytes remain, the missing bytes read as zero and their characters
        // become '='.
        output[out++] = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        output[out++] = left > 2 ? kAlphabet[group & 63] : '=';
    }
    if (out < outputSize) {
        output[out] = '\0';
    }
    return static_cast<long>(out);
}

std::string base64Encode(const void* bytes, size_t n) {
    std::string text((n + 2) / 3 * 4 + 1, '\0');
    long written = encodeBase64(static_cast<const uint8_t*>(bytes), n, text.data(), text.size());
    text.resize(static_cast<size_t>(written));
    return text;
}

size_t decodeBase64(const char* text, size_t n, uint8_t* output, size_t outputSize) {
    size_t out = 0;
    uint32_t group = 0;
    int count = 0;
    auto put = [&](uint32_t byte) {
        if (out < outputSize) {
            output[out++] = static_cast<uint8_t>(byte);
        }
    };
    for (size_t i = 0; i < n; ++i) {
        int8_t value = kDecodeTable[static_cast<uint8_t>(text[i])];
        if (value == kNotInAlphabet) {
            continue;
        }
        // Each character adds 6 bits, so four make the 24 bits of three bytes; put keeps only the
        // low 8 bits of each shift.
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            put(group >> 16);
            put(group >> 8);
            put(group);
            group = 0;
            count = 0;
        }
    }
    // A last group of k characters carries k - 1 whole bytes.
    if (count > 1) {
        // Shifting the partial group left lines its bits up like a full group. Three characters
        // give 18 bits, shifted by 6, which yield two bytes; a lone character yields none.
        group <<= 6 * (4 - count);
        put(group >> 16);
        if (count > 2) {
            put(group >> 8);
        }
    }
    return out;
}

std::string base64Decode(const char* text, size_t n) {
    // Four characters yield at most three bytes; for example, n = 6 reserves 6 bytes.
    std::string bytes((n + 3) / 4 * 3, '\0');
    bytes.resize(decodeBase64(text, n, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    return bytes;
}

}  // namespace tavix
