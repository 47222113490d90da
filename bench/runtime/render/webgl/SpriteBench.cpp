// Draws pages/ (10,000 textured sprites a frame, moved in script) in tavix-player with direct GL
// calls, in tavix-player with the batched GL path, and in headless Chromium (SwiftShader), and
// prints the frames per second that the page measured in each, side by side.
//
//   bench_webgl_sprites [--frames N] [--size WxH]
#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr int kWarmupFrames = 30;  // as in the page

// Serves the pages folder on 127.0.0.1 at a free port while it lives.
class PageServer {
public:
    explicit PageServer(const std::string& folder) {
        m_server.set_mount_point("/", folder);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (m_port > 0 && !m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~PageServer() {
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
};

// The frame rate from the page's "sprites: fps=F ..." line; negative when it has none.
double framesPerSecond(const PageResult& result) {
    for (const std::string& line : result.console) {
        const size_t at = line.find("sprites: fps=");
        if (at != std::string::npos) {
            return std::atof(line.c_str() + at + 13);
        }
    }
    return -1;
}

std::string measured(const PageResult& result) {
    if (!result.failure.empty()) {
        std::fprintf(stderr, "%s\n", result.failure.c_str());
        return "failed";
    }
    const double fps = framesPerSecond(result);
    if (fps < 0) {
        return "no result";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", fps);
    // A page whose calls failed drew less than asked, so its rate means little.
    for (const std::string& line : result.console) {
        if (line.find("sprites: fps=") != std::string::npos && line.find(" error=0") == std::string::npos) {
            return std::string(text) + " (GL errors: " + line + ")";
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 120;
    int width = 800, height = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--size" && i + 1 < argc &&
                   std::sscanf(argv[++i], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--size WxH]\n", argv[0]);
            return 2;
        }
    }

    PageServer server(TAVIX_SPRITE_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("tavix-sprite-bench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(scratch);

    PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) +
              "/index.html?frames=" + std::to_string(frames) + "&width=" + std::to_string(width) +
              "&height=" + std::to_string(height);
    run.width = width;
    run.height = height;
    run.directory = scratch;
    run.marker = "sprites: fps=";
    run.timeout = std::chrono::seconds(60 + frames * 2);

    // The player stops at the page's line; its frame budget only bounds a page that never writes it.
    const int playerFrames = kWarmupFrames + frames + 1000;
    std::printf("10000 sprites at %dx%d, %d frames measured after %d\n", width, height, frames,
                kWarmupFrames);
    std::fflush(stdout);
    const std::string direct = measured(runInPlayer(TAVIX_PLAYER_BINARY, run, playerFrames, false));
    const std::string batched = measured(runInPlayer(TAVIX_PLAYER_BINARY, run, playerFrames, true));
    const std::string chromium = findChromium();
    const std::string browser =
        chromium.empty() ? "not installed" : measured(runInChromium(chromium, run, true));
    std::filesystem::remove_all(scratch);

    std::printf("%-28s %s\n", "renderer", "frames/s");
    std::printf("%-28s %s\n", "tavix-player direct", direct.c_str());
    std::printf("%-28s %s\n", "tavix-player nativeGLBatch", batched.c_str());
    std::printf("%-28s %s\n", "chromium (SwiftShader)", browser.c_str());
    return direct == "failed" || batched == "failed" ? 1 : 0;
}
