#pragma once

#include <gumbo.h>

#include <chrono>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavix {

// Runs one gumbo parse inside a budget of memory and time (the parsing thread's CPU time, so a
// loaded machine does not fail a page), and owns every byte gumbo allocates.
// Gumbo cannot be stopped from outside and both deep nesting (quadratic time) and a page of
// unclosed elements are cheap to write, so the allocator gumbo calls for every node checks the
// budget and, past it, jumps out of the parse; the arena then frees what gumbo left. Freeing the
// arena also replaces gumbo's own teardown, which recurses once per level of nesting.
class GumboArena {
public:
    GumboArena(uint64_t memoryLimit, std::chrono::milliseconds timeLimit);
    ~GumboArena();
    GumboArena(const GumboArena&) = delete;
    GumboArena& operator=(const GumboArena&) = delete;

    // The output, valid while the arena lives; null when the parse ran out of its budget.
    const GumboOutput* parse(std::string_view text, GumboTag context, GumboNamespaceEnum contextNamespace);
    // Why the last parse gave none ("" after a whole parse).
    const char* failure() const { return m_failure; }

private:
    struct Block;
    static void* allocate(void* arena, size_t size);
    static void deallocate(void* arena, void* pointer);
    // Runs gumbo under setjmp; nothing with a destructor lives in this frame.
    GumboOutput* runGumbo(const GumboOptions& options, std::string_view text);

    Block* m_blocks = nullptr;
    uint64_t m_used = 0;
    uint64_t m_memoryLimit;
    std::chrono::nanoseconds m_deadline{0};  // of the parsing thread's CPU time
    std::chrono::milliseconds m_timeLimit;
    uint32_t m_sinceClockCheck = 0;
    const char* m_failure = "";
    std::jmp_buf m_escape;
};

}  // namespace tavix
