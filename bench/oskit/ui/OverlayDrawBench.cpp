// The view layer's GL pass over a game frame: a game's worth of draws is queued (the driver's
// threaded dispatch on, as the application runs), then the layer is uploaded and drawn over it,
// once on a context whose state the game lent (nothing saved or put back) and once on one it did
// not (the state saved with queries, each waiting for the queued draws). The layer is uploaded
// once a round (a still toolkit view over a running game), or every frame with --upload-every-frame.
// Prints the time the main thread spends in the layer's pass and in the whole frame (up to
// glFinish), per frame.
//   bench_overlay_draw [--size WxH] [--frames N] [--rounds R] [--draws D] [--upload-every-frame 1]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/Rounds.h"
#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"
#include "oskit/gl/Objects.h"
#include "oskit/gl/OffscreenTarget.h"
#include "oskit/gl/Program.h"
#include "oskit/ui/LayerCompositor.h"

using namespace oskit;

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The game: `draws` translucent quads over the whole frame, each with its own colour.
class GameDraws {
public:
    GameDraws() {
        const gl::AttributeBinding position{0, "p"};
        m_program = gl::linkProgram("attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }",
                                    "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }",
                                    &position, 1);
        m_colour = glGetUniformLocation(m_program, "c");
        const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer.id());
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    }
    void queue(int draws, int width, int height) const {
        glViewport(0, 0, width, height);
        glUseProgram(m_program);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer.id());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < draws; ++i) {
            glUniform4f(m_colour, (i % 7) / 7.0f, (i % 5) / 5.0f, (i % 3) / 3.0f, 0.1f);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }

private:
    GLuint m_program = 0;
    GLint m_colour = -1;
    gl::Buffer m_buffer;
};

int parseCount(const char* text, int fallback) {
    const int value = std::atoi(text);
    return value > 0 ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 540, height = 960, frames = 120, rounds = 5, draws = 200;
    bool uploadEveryFrame = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--size") {
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        } else if (name == "--frames") {
            frames = parseCount(argv[i + 1], frames);
        } else if (name == "--rounds") {
            rounds = parseCount(argv[i + 1], rounds);
        } else if (name == "--draws") {
            draws = parseCount(argv[i + 1], draws);
        } else if (name == "--upload-every-frame") {
            uploadEveryFrame = parseCount(argv[i + 1], 0) > 0;
        }
    }
    gl::Display::requestThreadedDispatch();
    auto display = gl::Display::openHeadless();
    gl::Context context(display);
    gl::ContextScope scope(context);
    gl::OffscreenTarget target(width, height);
    GameDraws game;
    ui::LayerCompositor compositor;
    // A layer that is mostly clear with a bar across it, as a toolkit button row would be.
    std::vector<unsigned char> layer(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = height - 80; y < height - 20; ++y) {
        for (int x = 20; x < width - 20; ++x) {
            unsigned char* p = &layer[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = 200, p[1] = 120, p[2] = 40, p[3] = 255;
        }
    }
    std::vector<double> passMedians[2], frameMedians[2];
    for (int round = 0; round < rounds; ++round) {
        for (int side : tavix::bench::roundOrder(2, round)) {
            const bool lent = side == 1;
            if (lent) {
                context.lendState();
            }
            std::vector<double> pass, frame;
            compositor.upload(layer.data(), width, height, width * 4);
            glFinish();
            for (int f = 0; f < frames; ++f) {
                const auto start = Clock::now();
                glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
                game.queue(draws, width, height);
                const auto overlay = Clock::now();
                if (uploadEveryFrame) {
                    compositor.upload(layer.data(), width, height, width * 4);
                }
                compositor.draw(width, height);
                pass.push_back(millisSince(overlay));
                glFinish();
                frame.push_back(millisSince(start));
            }
            context.reclaimState();
            passMedians[side].push_back(tavix::bench::spreadOf(pass).median);
            frameMedians[side].push_back(tavix::bench::spreadOf(frame).median);
        }
    }
    std::printf("bench_overlay_draw: %dx%d, %d game draws a frame, %d frames a round, layer uploaded %s, "
                "median ms per frame\n",
                width, height, draws, frames, uploadEveryFrame ? "every frame" : "once");
    tavix::bench::printSpread("layer pass, state saved (ms)", passMedians[0], 3);
    tavix::bench::printSpread("layer pass, state lent (ms)", passMedians[1], 3);
    tavix::bench::printSpread("whole frame, state saved (ms)", frameMedians[0], 3);
    tavix::bench::printSpread("whole frame, state lent (ms)", frameMedians[1], 3);
    return 0;
}
