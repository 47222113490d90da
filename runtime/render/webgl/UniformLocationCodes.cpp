#include "runtime/render/webgl/UniformLocationCodes.h"

#include <unordered_map>

#include "runtime/render/webgl/WebGLArgs.h"

namespace tavix {

namespace {

struct Codes {
    std::unordered_map<std::uint32_t, UniformLocationCodes::Target> held;
    std::uint32_t last = 0;
};

Codes& codes() {
    static Codes instance;
    return instance;
}

// No program link has it: a code no longer held reads as a location every program refuses.
constexpr std::uint64_t kNoLink = UINT64_MAX;

}  // namespace

std::uint32_t UniformLocationCodes::give(std::uint64_t link, GLint location) {
    Codes& c = codes();
    // Held codes are far fewer than 2^31 (each is a live program's uniform), so this ends.
    do {
        c.last = c.last % kLastCode + 1;
    } while (c.held.count(c.last) != 0);
    c.held.emplace(c.last, Target{link, location});
    return c.last;
}

std::optional<UniformLocationCodes::Target> UniformLocationCodes::find(std::uint32_t code) {
    const Codes& c = codes();
    const auto found = c.held.find(code);
    if (found == c.held.end()) {
        return std::nullopt;
    }
    return found->second;
}

void UniformLocationCodes::release(std::uint32_t code) {
    codes().held.erase(code);
}

std::size_t UniformLocationCodes::held() {
    return codes().held.size();
}

UniformLocation UniformLocation::fromCode(std::uint32_t code) {
    if (code == 0) {
        return {};
    }
    const std::optional<UniformLocationCodes::Target> target = UniformLocationCodes::find(code);
    if (!target) {
        return {0, kNoLink};
    }
    return {target->location, target->link};
}

}  // namespace tavix
