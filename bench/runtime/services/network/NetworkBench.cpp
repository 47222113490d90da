// Downloads 500 small files and one 50 MB file from a loopback server, through Network and through
// plain libcurl (one multi handle with every transfer at once), in alternating rounds against the
// same server, and prints the best rate of each side with their ratio.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/runtime/services/network/StaticBytesServer.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/NoRequestCache.h"

namespace {

constexpr int kSmallFiles = 500;
constexpr size_t kSmallSize = 4096;
constexpr size_t kLargeSize = 50u << 20;
constexpr int kRounds = 8;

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

double throughNetwork(tavix::AsyncTaskSystem& tasks, tavix::Network& network, const std::string& url,
                      const std::string& directory, int count) {
    int done = 0;
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        tavix::RequestInfo info;
        info.url = url;
        info.type = tavix::GetToFile;
        info.savePath = directory + "/n" + std::to_string(i);
        network.request(std::move(info), std::make_unique<CountingListener>(done));
    }
    while (done < count) {
        tasks.runMainCallbacks();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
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

    double download(const std::string& url, const std::string& directory, int count) {
        auto start = Clock::now();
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
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    CURLM* m_multi;
};

// Empties the download folder, so that both sides create new files: rewriting old ones would
// make the file system flush them and measure the disk instead.
const std::string& fresh(const std::string& directory) {
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

}  // namespace

int main() {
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

    const std::string small = server.url(kSmallSize);
    const std::string large = server.url(kLargeSize);
    // The first round opens the connections of both sides; it is not counted.
    double networkSmall = 1e9;
    double curlSmall = 1e9;
    double networkLarge = 1e9;
    double curlLarge = 1e9;
    for (int round = 0; round <= kRounds; ++round) {
        double ns = throughNetwork(tasks, network, small, fresh(directory), kSmallFiles);
        double cs = curl.download(small, fresh(directory), kSmallFiles);
        double nl = throughNetwork(tasks, network, large, fresh(directory), 1);
        double cl = curl.download(large, fresh(directory), 1);
        if (round > 0) {
            networkSmall = std::min(networkSmall, ns);
            curlSmall = std::min(curlSmall, cs);
            networkLarge = std::min(networkLarge, nl);
            curlLarge = std::min(curlLarge, cl);
        }
    }

    const double megabytes = static_cast<double>(kLargeSize) / (1 << 20);
    std::printf("best of %d rounds, %d x %zu B files and 1 x %.0f MB file\n", kRounds, kSmallFiles,
                kSmallSize, megabytes);
    std::printf("%-10s %12s %12s\n", "", "files/s", "MB/s");
    std::printf("%-10s %12.0f %12.1f\n", "Network", kSmallFiles / networkSmall, megabytes / networkLarge);
    std::printf("%-10s %12.0f %12.1f\n", "libcurl", kSmallFiles / curlSmall, megabytes / curlLarge);
    std::printf("ratio      %12.2f %12.2f   (goal: at least 0.9)\n", curlSmall / networkSmall,
                curlLarge / networkLarge);

    std::filesystem::remove_all(directory);
    return 0;
}
