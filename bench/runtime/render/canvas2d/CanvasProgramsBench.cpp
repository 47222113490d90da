// What a new small 2D canvas costs on the GL context all canvases share: its renderer made and
// its first frame (a filled rectangle, a rounded path and a stroke) drawn, with programs of its
// own or shared with the other canvases on the context. Prints the time per new canvas.
//   bench_canvas_programs [--canvases N] [--rounds R]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Rounds.h"
#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/vector/VectorGLBackend.h"

using namespace tavix;

namespace {

constexpr int kSize = 64;
// Ids no real context takes: each round's shared set is new, as for a game's first canvas.
int g_nextContext = -1000;

double newCanvases(int count, bool shared, GLuint framebuffer, GLuint stencil) {
    const int context = --g_nextContext;
    std::vector<std::unique_ptr<VectorContext>> canvases;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        auto renderer = createRenderer(VectorGLBackend::Antialias | VectorGLBackend::StencilStrokes, false,
                                       framebuffer, stencil,
                                       shared ? VectorShaderSet::sharedOn(context, true) : nullptr);
        renderer->beginFrame(kSize, kSize, 1);
        renderer->fillColor({0.2f, 0.4f, 1, 1});
        renderer->fillRect(4, 4, 20, 12);
        renderer->beginPath();
        renderer->moveTo(30, 30);
        renderer->bezierTo(50, 20, 60, 50, 40, 60);
        renderer->closePath();
        renderer->fill();
        renderer->strokeColor({1, 0, 0, 0.5f});
        renderer->strokeWidth(3);
        renderer->stroke();
        renderer->endFrame(false);
        canvases.push_back(std::move(renderer));
    }
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    canvases.clear();
    return ms / count;
}

}  // namespace

int main(int argc, char** argv) {
    int canvases = 40, rounds = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--canvases" && value > 0) {
            canvases = value;
        } else if (name == "--rounds" && value > 0) {
            rounds = value;
        }
    }
    oskit::gl::Display::requestThreadedDispatch();
    auto display = oskit::gl::Display::openHeadless();
    oskit::gl::Context context(display);
    oskit::gl::ContextScope scope(context);
    GLState state;
    state.initVertexAttribs();
    GLState::makeCurrent(&state, false);
    const GLuint texture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLuint stencil = GLState::genRenderbuffer();
    GLState::bindRenderbuffer(GL_RENDERBUFFER, stencil);
    GLState::renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, kSize, kSize);
    const GLuint framebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    GLState::viewport(0, 0, kSize, kSize);

    std::vector<double> times[2];
    for (int round = 0; round < rounds; ++round) {
        for (int side : bench::roundOrder(2, round)) {
            times[side].push_back(newCanvases(canvases, side == 1, framebuffer, stencil));
        }
    }
    std::printf("bench_canvas_programs: %d new %dx%d canvases a round, ms per canvas (made and first frame)\n",
                canvases, kSize, kSize);
    bench::printSpread("programs of its own (ms)", times[0], 3);
    bench::printSpread("programs shared (ms)", times[1], 3);
    GLState::deleteFramebuffer(framebuffer);
    GLState::deleteRenderbuffer(stencil);
    GLState::deleteTexture(texture);
    GLState::makeCurrent(nullptr, false);
    return 0;
}
