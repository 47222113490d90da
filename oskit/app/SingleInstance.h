#pragma once

#include <functional>
#include <string>
#include <thread>

#include "oskit/dispatch/RunLoop.h"

namespace oskit {

// One running instance of an application per user takes what later starts hand it (URLs): the
// first start holds a lock file and listens on a unix socket beside it; a later start sends its
// message there, waits for the receipt and ends. Both live in the user's runtime folder
// ($XDG_RUNTIME_DIR) when that is the user's own and closed to others, else in a 0700 folder of
// our own under /tmp. Only peers of the same user are heard; messages are bounded in size and
// every wait has a time-out.
class SingleInstance {
public:
    // `name` names the lock ("<name>.lock") and the socket ("<name>.socket").
    explicit SingleInstance(std::string name);
    // Stops listening, removes the socket and lets the lock go.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The folder for the lock and the socket; "" with `error` when none is safe to use.
    static std::string instanceFolder(std::string& error);

    enum class Claim { First, Running, Failed };
    // First: this process holds the lock now. Running: another instance holds it.
    Claim claim(std::string& error);
    // The first instance accepts messages; each goes to `onMessage` on `loop`.
    bool listen(std::function<void(const std::string&)> onMessage, RunLoop& loop, std::string& error);
    // A later start hands `message` to the running instance; true once it confirmed receipt.
    bool send(const std::string& message, std::string& error) const;

    const std::string& socketPath() const { return m_socketPath; }

    static constexpr std::size_t kLongestMessage = 64 * 1024;
    // The longest wait for a peer (to connect, to write, to read).
    static constexpr double kTimeoutSeconds = 5;

private:
    bool locate(std::string& error);
    void serve();
    void answer(int connection);

    std::string m_name;
    std::string m_lockPath;
    std::string m_socketPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;
    std::function<void(const std::string&)> m_onMessage;
    RunLoop* m_loop = nullptr;
};

}  // namespace oskit
