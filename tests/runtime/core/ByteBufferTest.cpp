/*
 * Exercises ByteBuffer ownership through copying, adopting a malloc'd block, trimming from the
 * front, moving and swapping, with an empty buffer reporting a null data pointer.
 */
#include "runtime/core/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace tavix {
namespace {

std::string contents(const ByteBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

TEST(ByteBuffer, CopyAdoptAndDropFront) {
    ByteBuffer buffer;
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(buffer.data(), nullptr);

    buffer.copy("hello", 5);
    EXPECT_EQ(contents(buffer), "hello");
    // Copying zero bytes empties the buffer rather than keeping an allocation.
    buffer.copy("x", 0);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(buffer.data(), nullptr);

    void* block = std::malloc(6);
    std::memcpy(block, "abcdef", 6);
    buffer.adopt(block, 6);
    // Adopt keeps the given block itself instead of copying it.
    EXPECT_EQ(buffer.data(), block);

    buffer.dropFront(0);
    EXPECT_EQ(contents(buffer), "abcdef");
    buffer.dropFront(2);
    EXPECT_EQ(contents(buffer), "cdef");
    buffer.dropFront(4);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(buffer.data(), nullptr);
    // Dropping more than the size just leaves the buffer empty.
    buffer.dropFront(10);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(ByteBuffer, MoveAndSwapTransferTheBlock) {
    ByteBuffer a;
    a.copy("abc", 3);
    const uint8_t* block = a.data();
    // The moved-from buffer ends empty and the target holds the very same block.
    ByteBuffer b(std::move(a));
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(b.data(), block);

    ByteBuffer c;
    c.copy("zz", 2);
    c = std::move(b);
    EXPECT_EQ(contents(c), "abc");
    EXPECT_TRUE(b.isEmpty());

    ByteBuffer d;
    d.copy("d", 1);
    c.swap(d);
    EXPECT_EQ(contents(c), "d");
    EXPECT_EQ(contents(d), "abc");
    d.clear();
    EXPECT_TRUE(d.isEmpty());
}

}  // namespace
}  // namespace tavix
