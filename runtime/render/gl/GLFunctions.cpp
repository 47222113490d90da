#include "runtime/render/gl/GLFunctions.h"

namespace tavix {

namespace {
// Constant-initialised, so GL calls made by other static initialisers already find the table.
constinit const GLFunctions realTable{};
}  // namespace

namespace detail {
constinit const GLFunctions* activeGLFunctions = &realTable;
}

const GLFunctions& realGLFunctions() {
    return realTable;
}

const GLFunctions* setGLFunctions(const GLFunctions* table) {
    const GLFunctions* previous = detail::activeGLFunctions;
    detail::activeGLFunctions = table ? table : &realTable;
    return previous;
}

}  // namespace tavix
