// Downloads 500 small files and one 50 MB file from a loopback server, once through Network and
// once through plain libcurl (a multi handle with every transfer at once), and prints both rates.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/NoRequestCache.h"
#include "tests/support/HttpTestRoutes.h"

namespace {

constexpr int kSmallFiles = 500;
constexpr size_t kSmallSize = 4096;
constexpr size_t kLargeSize = 50u << 20;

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

double throughCurl(const std::string& url, const std::string& directory, int count) {
    auto start = Clock::now();
    CURLM* multi = curl_multi_init();
    std::vector<std::pair<CURL*, std::FILE*>> transfers;
    for (int i = 0; i < count; ++i) {
        CURL* easy = curl_easy_init();
        std::FILE* file = std::fopen((directory + "/c" + std::to_string(i)).c_str(), "wb");
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeToFile);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_multi_add_handle(multi, easy);
        transfers.emplace_back(easy, file);
    }
    int running = 1;
    while (running) {
        curl_multi_perform(multi, &running);
        if (running) {
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
    }
    for (auto [easy, file] : transfers) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        std::fclose(file);
    }
    curl_multi_cleanup(multi);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    tavix::test::TestHttpServer server;
    tavix::test::addHttpTestRoutes(server);
    // One request per connection: with 500 transfers at once, idle keep-alive connections would
    // hold the server's few threads and measure the server instead of the client.
    server.server().set_keep_alive_max_count(1);
    if (!server.start()) {
        return 1;
    }
    std::string directory = (std::filesystem::temp_directory_path() / "tavix-net-bench").string();
    std::filesystem::create_directories(directory);

    tavix::AsyncTaskSystem tasks;
    tasks.init();
    tavix::Network network(nullptr, std::make_unique<tavix::NoRequestCache>(directory + "/cache"));
    network.init();

    const std::string small = server.url("/bytes?size=" + std::to_string(kSmallSize));
    const std::string large = server.url("/bytes?size=" + std::to_string(kLargeSize));
    // Warm both paths once so neither pays for first connections alone.
    throughNetwork(tasks, network, small, directory, 4);
    throughCurl(small, directory, 4);

    double networkSmall = throughNetwork(tasks, network, small, directory, kSmallFiles);
    double curlSmall = throughCurl(small, directory, kSmallFiles);
    // Best of two, alternating, so that neither side is the one that warms the caches.
    double networkLarge = 1e9;
    double curlLarge = 1e9;
    for (int round = 0; round < 2; ++round) {
        networkLarge = std::min(networkLarge, throughNetwork(tasks, network, large, directory, 1));
        curlLarge = std::min(curlLarge, throughCurl(large, directory, 1));
    }

    const double megabytes = static_cast<double>(kLargeSize) / (1 << 20);
    std::printf("%-10s %12s %12s\n", "", "files/s", "MB/s");
    std::printf("%-10s %12.0f %12.1f\n", "Network", kSmallFiles / networkSmall, megabytes / networkLarge);
    std::printf("%-10s %12.0f %12.1f\n", "libcurl", kSmallFiles / curlSmall, megabytes / curlLarge);
    std::printf("ratio      %12.2f %12.2f   (goal: at least 0.9)\n", curlSmall / networkSmall,
                curlLarge / networkLarge);

    std::filesystem::remove_all(directory);
    return 0;
}
