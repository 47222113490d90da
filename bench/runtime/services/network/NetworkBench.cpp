// Downloads 500 small files and one 50 MB file from a loopback server, through Network and through
// plain libcurl (one multi handle with every transfer at once), in rounds against the same server
// that alternate which side goes first, and prints the spread of each side's rate and CPU time and
// of their ratios per round.
// Usage: bench_network [both|network|curl] [rounds] [all|small|large] [frame ms] [small size]; one
// side or one file size alone is for profiling it; the many files are 4 KiB unless a size is given.
// By default the main thread sleeps until events are posted to it; a frame time makes it deliver
// them once a frame instead, as the player's frame loop does.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/runtime/services/network/StaticBytesServer.h"
#include "bench/support/Rounds.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/NoRequestCache.h"

namespace {

constexpr int kSmallFiles = 500;
constexpr size_t kDefaultSmallSize = 4096;
constexpr size_t kLargeSize = 50u << 20;
constexpr int kDefaultRounds = 8;

using Clock = std::chrono::steady_clock;

struct CountingListener : tavix::UrlRequestListener {
    explicit CountingListener(int& done) : done(done) {}
    void onSuccess(const std::string&, const std::string&) override { ++done; }
    void onSuccess(const std::string&, const std::uint8_t*, size_t, bool) override { ++done; }
    void onError(const std::string& json) override {
        std::fprintf(stderr, "error %s\n", json.c_str());
        ++done;
    }
    void onTimeout(const std::string&) override { ++done; }
    void onHeader(const std::string&, std::int32_t) override {}
    int& done;
};

void throughNetwork(tavix::AsyncTaskSystem& tasks, tavix::Network& network, const std::string& url,
                    const std::string& directory, int count, int frameMs) {
    int done = 0;
    for (int i = 0; i < count; ++i) {
        tavix::RequestInfo info;
        info.url = url;
        info.type = tavix::GetToFile;
        info.savePath = directory + "/n" + std::to_string(i);
        network.request(std::move(info), std::make_unique<CountingListener>(done));
    }
    // A timed poll would add wake-ups of its own to the CPU time.
    auto frame = Clock::now();
    while (done < count) {
        if (frameMs > 0) {
            frame += std::chrono::milliseconds(frameMs);
            std::this_thread::sleep_until(frame);
        } else {
            tavix::AsyncTaskSystem::waitForMainCallbacks(std::chrono::milliseconds(100));
        }
        tasks.runMainCallbacks();
    }
}

size_t writeToFile(char* bytes, size_t size, size_t count, void* file) {
    return std::fwrite(bytes, size, count, static_cast<std::FILE*>(file));
}

// Plain libcurl as an application would use it: one multi handle kept for the whole run, so that
// it reuses its connections as Network's session does.
class PlainCurl {
public:
    PlainCurl() : m_multi(curl_multi_init()) {}
    ~PlainCurl() { curl_multi_cleanup(m_multi); }
    PlainCurl(const PlainCurl&) = delete;
    PlainCurl& operator=(const PlainCurl&) = delete;

    void download(const std::string& url, const std::string& directory, int count) {
        std::vector<std::pair<CURL*, std::FILE*>> transfers;
        for (int i = 0; i < count; ++i) {
            CURL* easy = curl_easy_init();
            std::FILE* file = std::fopen((directory + "/c" + std::to_string(i)).c_str(), "wb");
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeToFile);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
            // As Network's session does; without it curl swaps the SIGPIPE handler on every call.
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_multi_add_handle(m_multi, easy);
            transfers.emplace_back(easy, file);
        }
        int running = 1;
        while (running) {
            curl_multi_perform(m_multi, &running);
            if (running) {
                curl_multi_poll(m_multi, nullptr, 0, 100, nullptr);
            }
        }
        for (auto [easy, file] : transfers) {
            curl_multi_remove_handle(m_multi, easy);
            curl_easy_cleanup(easy);
            std::fclose(file);
        }
    }

private:
    CURLM* m_multi;
};

// Wall and CPU seconds of each counted round of one side: the whole process, and the client alone
// (the process without the loopback server's work, which is the same for both sides).
struct Rounds {
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> clientCpu;
    // Network's own thread (nothing for plain libcurl, which runs on the calling thread).
    std::vector<double> networkThreadCpu;

    template <typename Run>
    void add(bool counted, const tavix::bench::StaticBytesServer& server, const std::vector<int>& networkThread,
             Run run) {
        using tavix::bench::threadsCpuSeconds;
        const double networkStart = threadsCpuSeconds(networkThread);
        const double serverStart = server.cpuSeconds();
        const double cpuStart = tavix::bench::processCpuSeconds();
        auto start = Clock::now();
        run();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        double cpuSeconds = tavix::bench::processCpuSeconds() - cpuStart;
        const double serverSeconds = server.cpuSeconds() - serverStart;
        const double networkSeconds = threadsCpuSeconds(networkThread) - networkStart;
        if (counted) {
            wall.push_back(seconds);
            cpu.push_back(cpuSeconds);
            clientCpu.push_back(cpuSeconds - serverSeconds);
            networkThreadCpu.push_back(networkSeconds);
        }
    }
};

std::vector<double> scaled(const std::vector<double>& values, double factor, bool inverse) {
    std::vector<double> out;
    for (double value : values) {
        out.push_back(inverse ? factor / value : value * factor);
    }
    return out;
}

// Empties the download folder, so that both sides create new files: rewriting old ones would
// make the file system flush them and measure the disk instead.
void fresh(const std::string& directory) {
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
}

}  // namespace

int main(int argc, char** argv) {
    const char* only = argc > 1 ? argv[1] : "";
    const bool runNetwork = std::strcmp(only, "curl") != 0;
    const bool runCurl = std::strcmp(only, "network") != 0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
    const char* sizes = argc > 3 ? argv[3] : "";
    const bool runSmall = std::strcmp(sizes, "large") != 0;
    const bool runLarge = std::strcmp(sizes, "small") != 0;
    const int frameMs = argc > 4 ? std::max(0, std::atoi(argv[4])) : 0;
    const long sizeArgument = argc > 5 ? std::atol(argv[5]) : 0;
    const size_t smallSize =
        sizeArgument > 0 ? std::min(static_cast<size_t>(sizeArgument), kLargeSize) : kDefaultSmallSize;
    tavix::bench::StaticBytesServer server(kLargeSize);
    if (!server.start()) {
        std::fprintf(stderr, "no loopback port\n");
        return 1;
    }
    std::string directory = (std::filesystem::temp_directory_path() / "tavix-net-bench").string();

    tavix::AsyncTaskSystem tasks;
    tasks.init();
    tavix::Network network(nullptr, std::make_unique<tavix::NoRequestCache>());
    network.init();
    PlainCurl curl;
    // Network's thread lives as long as Network; it is looked up once it has named itself.
    std::vector<int> networkThread;

    const std::string small = server.url(smallSize);
    const std::string large = server.url(kLargeSize);
    // [0] Network, [1] libcurl; small files, then the large file.
    Rounds smallFiles[2];
    Rounds largeFile[2];
    auto run = [&](int side, bool manyFiles, bool counted) {
        if (!(side == 0 ? runNetwork : runCurl) || !(manyFiles ? runSmall : runLarge)) {
            return;
        }
        fresh(directory);
        if (counted && networkThread.empty()) {
            networkThread = tavix::bench::threadsNamed("TavixNetwork");
        }
        const std::string& url = manyFiles ? small : large;
        const int count = manyFiles ? kSmallFiles : 1;
        (manyFiles ? smallFiles : largeFile)[side].add(counted, server, networkThread, [&] {
            if (side == 0) {
                throughNetwork(tasks, network, url, directory, count, frameMs);
            } else {
                curl.download(url, directory, count);
            }
        });
    };
    // The first round opens the connections of both sides; it is not counted. The sides take turns
    // at going first, so that neither always follows the other's work.
    for (int round = 0; round <= rounds; ++round) {
        const bool counted = round > 0;
        const int first = round % 2;
        for (bool manyFiles : {true, false}) {
            run(first, manyFiles, counted);
            run(1 - first, manyFiles, counted);
        }
    }

    using tavix::bench::printSpread;
    using tavix::bench::ratios;
    const double megabytes = static_cast<double>(kLargeSize) / (1 << 20);
    std::printf("%d rounds, %d x %zu B files and 1 x %.0f MB file\n", rounds, kSmallFiles, smallSize,
                megabytes);
    const char* names[] = {"Network", "libcurl"};
    const bool ran[] = {runNetwork, runCurl};
    for (int side = 0; side < 2; ++side) {
        if (!ran[side]) {
            continue;
        }
        const std::string name = names[side];
        if (runSmall) {
            printSpread(name + " small files/s", scaled(smallFiles[side].wall, kSmallFiles, true), 0);
            printSpread(name + " CPU us per small file", scaled(smallFiles[side].cpu, 1e6 / kSmallFiles, false), 1);
            printSpread(name + "  client alone", scaled(smallFiles[side].clientCpu, 1e6 / kSmallFiles, false), 1);
            if (side == 0) {
                printSpread(name + "  its network thread",
                            scaled(smallFiles[side].networkThreadCpu, 1e6 / kSmallFiles, false), 1);
            }
        }
        if (runLarge) {
            printSpread(name + " large MB/s", scaled(largeFile[side].wall, megabytes, true), 1);
            printSpread(name + " CPU ms large", scaled(largeFile[side].cpu, 1e3, false), 1);
        }
    }
    if (runNetwork && runCurl) {
        std::printf("ratios, per round\n");
        if (runSmall) {
            // Rates: libcurl's time over Network's; CPU: Network's over libcurl's.
            printSpread("small files/s Network / libcurl", ratios(smallFiles[1].wall, smallFiles[0].wall), 2,
                        "at least 0.9");
            printSpread("CPU per small file Network / libcurl", ratios(smallFiles[0].cpu, smallFiles[1].cpu), 2,
                        "at most 1.1");
            printSpread("  client alone Network / libcurl", ratios(smallFiles[0].clientCpu, smallFiles[1].clientCpu),
                        2);
        }
        if (runLarge) {
            printSpread("large MB/s Network / libcurl", ratios(largeFile[1].wall, largeFile[0].wall), 2,
                        "at least 0.9");
            printSpread("CPU large Network / libcurl", ratios(largeFile[0].cpu, largeFile[1].cpu), 2);
        }
    }

    std::filesystem::remove_all(directory);
    return 0;
}
