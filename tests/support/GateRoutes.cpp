/*
 * Registers two routes on a test HTTP server that share one set of open gate names, guarded by a
 * mutex and a condition variable. /open adds a name and wakes the waiters. /held waits until its
 * request's gate name is in the set, then reads and serves the file. The handlers hold copies of
 * the shared_ptr, and `server` by reference, and closeAll empties the set so that gates must be
 * opened again.
 */
#include "tests/support/GateRoutes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace tavix::test {

namespace {

// Chooses the type from the extension alone; anything other than .js or .html is sent as
// octet-stream.
std::string contentTypeOf(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    if (extension == ".js") {
        return "text/javascript";
    }
    if (extension == ".html") {
        return "text/html";
    }
    return "application/octet-stream";
}

}  // namespace

GateRoutes::GateRoutes(TestHttpServer& server, std::string directory, std::chrono::milliseconds maxHold) {
    // Copied into each handler, so the gate state stays alive as long as the handlers do, whatever
    // becomes of this object.
    std::shared_ptr<Gates> gates = m_gates;
    server.server().Get("/open", [gates](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(gates->mutex);
            gates->open.insert(request.get_param_value("gate"));
        }
        // Notifies after the lock is released; each waiting /held handler wakes and checks the set
        // for its own name.
        gates->changed.notify_all();
        response.set_content("open", "text/plain");
    });
    server.server().Get(
        R"(/held/([\w./-]+))", [gates, &server, directory = std::move(directory), maxHold](
                                   const httplib::Request& request, httplib::Response& response) {
            const std::filesystem::path relative(request.matches[1].str());
            for (const auto& part : relative) {
                // Any ".." component gets 403 before any waiting or file access.
                if (part == "..") {
                    response.status = 403;
                    return;
                }
            }
            const std::string gate = request.get_param_value("gate");
            const auto deadline = std::chrono::steady_clock::now() + maxHold;
            std::unique_lock lock(gates->mutex);
            // Loops because a wakeup may be for another gate, or spurious.
            while (!gates->open.count(gate)) {
                // Polled, so that stop() ends the wait.
                if (server.stopping() || std::chrono::steady_clock::now() >= deadline) {
                    response.status = 504;
                    return;
                }
                // The 50 ms slices bound how late a stop or the deadline is noticed.
                gates->changed.wait_for(lock, std::chrono::milliseconds(50));
            }
            // Unlocked before reading the file, so /open and other waiters are not held up by disk
            // reads.
            lock.unlock();
            const std::filesystem::path file = std::filesystem::path(directory) / relative;
            std::ifstream in(file, std::ios::binary);
            // A missing file gives 404 only after its gate has opened.
            if (!in) {
                response.status = 404;
                return;
            }
            response.set_content(std::string(std::istreambuf_iterator<char>(in), {}), contentTypeOf(file));
        });
}

// Requests already past their wait carry on; later ones wait for a new /open.
void GateRoutes::closeAll() {
    std::lock_guard lock(m_gates->mutex);
    m_gates->open.clear();
}

}  // namespace tavix::test
