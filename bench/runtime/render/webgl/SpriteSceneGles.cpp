// The scene of pages/ (moving textured sprites in shared batches of 1,000 quads) drawn by a plain
// OpenGL ES 2 program on a headless EGL context, with no script engine, bindings or window: the
// rate the GL alone reaches on it, to hold the player's rate against. The scene, its start and
// its frames are those of the page, drawn into an 800x600 RGBA8 renderbuffer; a one-pixel read
// closes each round's measured frames, as the page's does.
//
//   bench_webgl_sprite_scene [--sprites N] [--frames N] [--size WxH] [--rounds R] [--depth 0|1]
//
// --depth 1 gives the target a depth and stencil renderbuffer too (the page asks for none).
// The driver's threaded dispatch follows mesa_glthread in the environment, as the player sets it.
// The driver's frame memory is kept between frames as in the player, so both pay the same fill.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "oskit/gl/DriverMemory.h"

namespace {

// Each sprite is a 16-pixel square; a batch of 1,000 quads uses vertices 0 to 3,999, so its
// indices fit in GLushort.
constexpr int kSize = 16, kBatch = 1000, kWarmup = 30, kTexture = 32;

struct Options {
    int sprites = 10000;
    int frames = 120;
    int width = 800;
    int height = 600;
    int rounds = 5;
    bool depth = false;
};

// Arguments are read as name and value pairs, so a name left without a value stops the loop and
// fails the argc % 2 check. atoi turns a non-number into 0, which the checks at the end reject for
// --frames and --rounds.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--size") {
            // --size must parse as two numbers, as in 800x600, or parsing fails.
            if (std::sscanf(value, "%dx%d", &options.width, &options.height) != 2) {
                return false;
            }
            continue;
        }
        const int number = std::atoi(value);
        if (name == "--sprites") {
            options.sprites = number;
        } else if (name == "--frames") {
            options.frames = number;
        } else if (name == "--rounds") {
            options.rounds = number;
        } else if (name == "--depth") {
            options.depth = number != 0;
        } else {
            return false;
        }
    }
    // Sprites may be 0 (only the clear is drawn) up to a million; frames, rounds and each side of
    // the size must be positive, and a side may be at most 8192.
    return argc % 2 == 1 && options.sprites >= 0 && options.sprites <= 1000000 && options.frames > 0 &&
           options.rounds > 0 && options.width > 0 && options.height > 0 && options.width <= 8192 &&
           options.height <= 8192;
}

GLuint shader(GLenum type, const char* source) {
    const GLuint made = glCreateShader(type);
    glShaderSource(made, 1, &source, nullptr);
    glCompileShader(made);
    return made;
}

// The page's scene: its positions, velocities and vertex array, moved as it moves them.
class Scene {
public:
    // Each sprite takes four draws from the generator, in the order x, y, vx and vy. Positions
    // fall in [0, width - 16) and velocities in [-4, 4). Each sprite's 16 floats are four (x, y,
    // u, v) vertices. The u, v corners (0,0), (1,0), (1,1), (0,1) are written once here, because
    // move only rewrites x and y.
    Scene(int sprites, int width, int height) : m_width(width), m_height(height) {
        m_px.resize(sprites);
        m_py.resize(sprites);
        m_vx.resize(sprites);
        m_vy.resize(sprites);
        m_vertices.assign(static_cast<size_t>(sprites) * 16, 0.0f);
        for (int s = 0; s < sprites; ++s) {
            m_px[s] = static_cast<float>(random() * (width - kSize));
            m_py[s] = static_cast<float>(random() * (height - kSize));
            m_vx[s] = static_cast<float>((random() - 0.5) * 8);
            m_vy[s] = static_cast<float>((random() - 0.5) * 8);
            const float corners[16] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1};
            std::copy(corners, corners + 16, m_vertices.begin() + static_cast<ptrdiff_t>(s) * 16);
        }
    }

    // A sprite whose next step would leave [0, size - 16] turns that velocity around and keeps its
    // old coordinate for this frame. For example, at width 800 with x = 780 and vx = 5, the step
    // gives 785 > 784, so vx becomes -5 and x stays 780.
    void move() {
        for (size_t s = 0; s < m_px.size(); ++s) {
            float x = m_px[s] + m_vx[s], y = m_py[s] + m_vy[s];
            if (x < 0 || x > static_cast<float>(m_width - kSize)) {
                m_vx[s] = -m_vx[s];
                x = m_px[s];
            }
            if (y < 0 || y > static_cast<float>(m_height - kSize)) {
                m_vy[s] = -m_vy[s];
                y = m_py[s];
            }
            m_px[s] = x;
            m_py[s] = y;
            float* v = &m_vertices[s * 16];
            // The x and y of the four corners sit at float offsets 0, 4, 8 and 12, leaving each u
            // and v untouched.
            v[0] = x, v[1] = y, v[4] = x + kSize, v[5] = y, v[8] = x + kSize, v[9] = y + kSize;
            v[12] = x, v[13] = y + kSize;
        }
    }

    // Every batch is uploaded to offset 0 of the same 1,000-quad vertex buffer and drawn with the
    // shared index buffer. For example, 2,500 sprites give batches of 1,000, 1,000 and 500, and
    // the last batch draws 3,000 indices.
    void draw() const {
        glClear(GL_COLOR_BUFFER_BIT);
        const int sprites = static_cast<int>(m_px.size());
        for (int first = 0; first < sprites; first += kBatch) {
            const int count = std::min(kBatch, sprites - first);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * 16 * sizeof(float),
                            &m_vertices[static_cast<size_t>(first) * 16]);
            glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, nullptr);
        }
    }

private:
    // The page's generator, in doubles as the script computes it.
    double random() {
        // The product can reach about 2^61, past the 2^53 that doubles hold exactly, so rounding
        // is part of the sequence. An integer version would give other numbers. The result lies in
        // [0, 1).
        m_seed = std::fmod(m_seed * 1103515245.0 + 12345.0, 2147483648.0);
        return m_seed / 2147483648.0;
    }

    int m_width, m_height;
    // Each Scene starts from the same seed, so every round replays the same start and motion.
    double m_seed = 12345;
    std::vector<float> m_px, m_py, m_vx, m_vy, m_vertices;
};

// The vertex shader maps pixels to clip space with y flipped: (0, 0) goes to (-1, 1) and (800,
// 600) goes to (1, -1) at the default size. The attribute locations are bound before linking so
// that they match the pointers set for 0 and 1.
void setUpPipeline(const Options& options) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER,
                                   "attribute vec2 a_pos; attribute vec2 a_uv; uniform vec2 u_size; varying vec2 v_uv;\n"
                                   "void main() { v_uv = a_uv; gl_Position = vec4(a_pos / u_size * vec2(2.0, -2.0) + "
                                   "vec2(-1.0, 1.0), 0.0, 1.0); }"));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER,
                                   "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;\n"
                                   "void main() { gl_FragColor = texture2D(u_tex, v_uv); }"));
    glBindAttribLocation(program, 0, "a_pos");
    glBindAttribLocation(program, 1, "a_uv");
    glLinkProgram(program);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "u_size"), static_cast<float>(options.width),
                static_cast<float>(options.height));
    glUniform1i(glGetUniformLocation(program, "u_tex"), 0);

    // The texture is a disc of radius 15.5 on a transparent square; blending lets the clear colour
    // show at its corners. Red falls from 255 at x = 0 to 131 at x = 31, and green rises from 128
    // to 221 down the rows.
    std::vector<unsigned char> pixels(kTexture * kTexture * 4, 0);
    for (int y = 0; y < kTexture; ++y) {
        for (int x = 0; x < kTexture; ++x) {
            const double dx = x - 15.5, dy = y - 15.5;
            if (dx * dx + dy * dy < 15.5 * 15.5) {
                unsigned char* p = &pixels[(y * kTexture + x) * 4];
                p[0] = static_cast<unsigned char>(255 - x * 4), p[1] = static_cast<unsigned char>(128 + y * 3);
                p[2] = 200, p[3] = 255;
            }
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTexture, kTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    // Quad i uses vertices 4i to 4i + 3 as the two triangles (0, 1, 2) and (0, 2, 3).
    std::vector<GLushort> indices(kBatch * 6);
    for (int i = 0; i < kBatch; ++i) {
        const GLushort base = static_cast<GLushort>(i * 4);
        const GLushort quad[6] = {base, static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 2), base,
                                  static_cast<GLushort>(base + 2), static_cast<GLushort>(base + 3)};
        std::copy(quad, quad + 6, indices.begin() + i * 6);
    }
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // Space for a single batch, 1,000 × 16 × 4 = 64,000 bytes, with no data; draw fills it batch
    // by batch.
    glBufferData(GL_ARRAY_BUFFER, kBatch * 16 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // The stride is 16 bytes, one vertex of four floats, and u, v start 8 bytes in.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, options.width, options.height);
    glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
}

// A colour renderbuffer of the scene's size (and depth and stencil when asked), bound for drawing.
void makeTarget(const Options& options) {
    GLuint framebuffer = 0, renderbuffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, 0x8058 /* GL_RGBA8 */, options.width, options.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    if (options.depth) {
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, 0x88F0 /* GL_DEPTH24_STENCIL8 */, options.width, options.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--sprites N] [--frames N] [--size WxH] [--rounds R] [--depth 0|1]\n",
                     argv[0]);
        return 2;
    }
    // This is called before any EGL or GL call of the program.
    oskit::gl::keepDriverFrameMemory();
    // A surfaceless display has no window or pbuffer, so all drawing goes into the renderbuffers
    // made by makeTarget.
    const EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_ES_API)) {
        std::fprintf(stderr, "no surfaceless EGL display\n");
        return 1;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // The context is made without a config, so it has no default framebuffer to draw into.
    const EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        std::fprintf(stderr, "no GL context\n");
        return 1;
    }
    makeTarget(options);
    setUpPipeline(options);
    std::printf("%d sprites at %dx%d, %d frames after %d, %s, %s\n", options.sprites, options.width, options.height,
                options.frames, kWarmup, options.depth ? "with depth and stencil" : "colour only",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    // Reading back a pixel waits for all earlier drawing to finish. The read at 592 therefore
    // starts the clock after the warm-up frames are done, and the read at 602 stops it only after
    // the measured frames are drawn.
    unsigned char probe[4];
    for (int round = 0; round < options.rounds; ++round) {
        Scene scene(options.sprites, options.width, options.height);
        for (int frame = 0; frame < kWarmup; ++frame) {
            scene.move();
            scene.draw();
        }
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, probe);
        // Tells a watcher of the process that the measured frames start, as the page does.
        std::printf("sprites: measuring\n");
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < options.frames; ++frame) {
            scene.move();
            scene.draw();
            glFlush();  // a frame's end, as a present ends it
        }
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, probe);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The line has the prefix and " error=0" that the other benches look for. For example, 120
        // frames in 2.0 s print fps=60.0. glGetError gives one error code, 0 when none was
        // recorded.
        std::printf("sprites: fps=%.1f frames=%d error=%d\n", options.frames / seconds, options.frames,
                    static_cast<int>(glGetError()));
        std::fflush(stdout);
    }
    // The context is released before it is destroyed and the display is terminated.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    return 0;
}
