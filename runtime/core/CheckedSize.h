#pragma once

#include <cstdint>

namespace tavix {

// A byte or element count computed from numbers a script or a file gave. Every product and sum is
// checked: once a step does not fit in 64 bits the result stays invalid, so a caller compares one
// value against its limit instead of guarding each step. Negative inputs are invalid too.
class CheckedSize {
public:
    constexpr CheckedSize() = default;
    constexpr CheckedSize(uint64_t value) : m_value(value) {}
    static constexpr CheckedSize fromSigned(int64_t value) {
        return value < 0 ? invalid() : CheckedSize(static_cast<uint64_t>(value));
    }
    static constexpr CheckedSize invalid() {
        CheckedSize size;
        size.m_valid = false;
        return size;
    }

    constexpr bool valid() const { return m_valid; }
    // Meaningful only when valid.
    constexpr uint64_t value() const { return m_value; }
    // Valid and at most `limit`.
    constexpr bool fitsIn(uint64_t limit) const { return m_valid && m_value <= limit; }

    friend constexpr CheckedSize operator*(CheckedSize a, CheckedSize b) {
        uint64_t product = 0;
        if (!a.m_valid || !b.m_valid || __builtin_mul_overflow(a.m_value, b.m_value, &product)) {
            return invalid();
        }
        return CheckedSize(product);
    }
    friend constexpr CheckedSize operator+(CheckedSize a, CheckedSize b) {
        uint64_t sum = 0;
        if (!a.m_valid || !b.m_valid || __builtin_add_overflow(a.m_value, b.m_value, &sum)) {
            return invalid();
        }
        return CheckedSize(sum);
    }
    // Invalid below zero.
    friend constexpr CheckedSize operator-(CheckedSize a, CheckedSize b) {
        if (!a.m_valid || !b.m_valid || b.m_value > a.m_value) {
            return invalid();
        }
        return CheckedSize(a.m_value - b.m_value);
    }
    // `a` rounded up to a multiple of `step` (a step of 0 counts as 1).
    friend constexpr CheckedSize roundUp(CheckedSize a, uint64_t step) {
        if (step <= 1) {
            return a;
        }
        CheckedSize raised = a + CheckedSize(step - 1);
        return raised.m_valid ? CheckedSize(raised.m_value / step * step) : invalid();
    }

private:
    uint64_t m_value = 0;
    bool m_valid = true;
};

// Bytes GL reads or writes for `height` rows of `width` pixels of `pixelSize` bytes, each row but
// the last padded to `alignment`: the size a script's array must have for an upload or read-back.
constexpr CheckedSize paddedImageSize(int64_t width, int64_t height, uint64_t pixelSize, uint64_t alignment) {
    const CheckedSize w = CheckedSize::fromSigned(width);
    const CheckedSize h = CheckedSize::fromSigned(height);
    if (!w.valid() || !h.valid()) {
        return CheckedSize::invalid();
    }
    if (h.value() == 0) {
        return CheckedSize(0);
    }
    const CheckedSize rowBytes = w * pixelSize;
    return roundUp(rowBytes, alignment) * (h - 1) + rowBytes;
}

}  // namespace tavix
