#include "runtime/dom/GumboArena.h"

#include <time.h>

#include <cstdlib>

namespace tavix {

namespace {

// The clock is read once per this many allocations: a node costs a few of them, and between two
// reads gumbo does at most a few hundred nodes' work.
constexpr uint32_t kAllocationsPerClockCheck = 256;

std::chrono::nanoseconds threadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

// Each allocation carries this header, which links it into the arena's list; its size keeps the
// memory after it aligned as malloc's own.
struct alignas(std::max_align_t) GumboArena::Block {
    Block* previous;
    Block* next;
    size_t size;
};

GumboArena::GumboArena(uint64_t memoryLimit, std::chrono::milliseconds timeLimit)
    : m_memoryLimit(memoryLimit), m_timeLimit(timeLimit) {}

GumboArena::~GumboArena() {
    while (m_blocks) {
        Block* next = m_blocks->next;
        std::free(m_blocks);
        m_blocks = next;
    }
}

void* GumboArena::allocate(void* arenaPointer, size_t size) {
    auto* arena = static_cast<GumboArena*>(arenaPointer);
    if (++arena->m_sinceClockCheck >= kAllocationsPerClockCheck) {
        arena->m_sinceClockCheck = 0;
        if (threadCpuTime() > arena->m_deadline) {
            arena->m_failure = "the page took too long to parse";
            std::longjmp(arena->m_escape, 1);
        }
    }
    if (size > arena->m_memoryLimit - arena->m_used) {
        arena->m_failure = "the page needs too much memory to parse";
        std::longjmp(arena->m_escape, 1);
    }
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (!block) {
        arena->m_failure = "out of memory";
        std::longjmp(arena->m_escape, 1);
    }
    block->previous = nullptr;
    block->next = arena->m_blocks;
    block->size = size;
    if (arena->m_blocks) {
        arena->m_blocks->previous = block;
    }
    arena->m_blocks = block;
    arena->m_used += size;
    return block + 1;
}

void GumboArena::deallocate(void* arenaPointer, void* pointer) {
    if (!pointer) {
        return;
    }
    auto* arena = static_cast<GumboArena*>(arenaPointer);
    Block* block = static_cast<Block*>(pointer) - 1;
    (block->previous ? block->previous->next : arena->m_blocks) = block->next;
    if (block->next) {
        block->next->previous = block->previous;
    }
    arena->m_used -= block->size;
    std::free(block);
}

GumboOutput* GumboArena::runGumbo(const GumboOptions& options, std::string_view text) {
    // Only gumbo's frames lie between here and the allocator's jump, and gumbo keeps no state
    // outside the memory this arena owns.
    if (setjmp(m_escape) != 0) {
        return nullptr;
    }
    return gumbo_parse_with_options(&options, text.data(), text.size());
}

const GumboOutput* GumboArena::parse(std::string_view text, GumboTag context,
                                     GumboNamespaceEnum contextNamespace) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &GumboArena::allocate;
    options.deallocator = &GumboArena::deallocate;
    options.userdata = this;
    options.fragment_context = context;
    options.fragment_namespace = contextNamespace;
    options.stop_on_first_error = false;
    // Parse errors are never read; gumbo keeps a copy of the open elements with each, which makes a
    // page of unclosed elements cost memory by the square of its length.
    options.max_errors = 0;
    m_failure = "";
    m_sinceClockCheck = 0;
    m_deadline = threadCpuTime() + m_timeLimit;
    return runGumbo(options, text);
}

}  // namespace tavix
