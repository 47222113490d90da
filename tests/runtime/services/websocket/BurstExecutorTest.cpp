// The read handlers' executor: posts made while one of its handlers runs wait for that handler to
// return, then run in order in the same pass; nothing posted runs inside the call that posted it.
#include <gtest/gtest.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "runtime/services/websocket/BurstExecutor.h"

namespace tavix {
namespace {

namespace net = boost::asio;

class BurstExecutorTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_thread = std::thread([this] { m_io.run(); });
    }
    void TearDown() override {
        m_work.reset();
        m_thread.join();
    }
    // Runs `function` on the I/O thread through the executor and waits for the pass to end.
    template <class Function>
    void runThere(Function function) {
        std::promise<void> done;
        net::post(m_io, [&] {
            net::dispatch(BurstExecutor(m_io), function);
            done.set_value();
        });
        done.get_future().wait();
    }

    net::io_context m_io;
    net::executor_work_guard<net::io_context::executor_type> m_work = net::make_work_guard(m_io);
    std::thread m_thread;
};

TEST_F(BurstExecutorTest, PostsFromAHandlerRunAfterItInOrderInTheSamePass) {
    std::string trace;
    std::thread::id handlerThread;
    runThere([&] {
        handlerThread = std::this_thread::get_id();
        const BurstExecutor executor(m_io);
        // A chain like a read that completes from the buffer again and again, each step posting the next.
        std::shared_ptr<std::function<void(int)>> step = std::make_shared<std::function<void(int)>>();
        // The step holds itself weakly: the posted handlers keep it alive, and it goes with the last.
        *step = [&, weak = std::weak_ptr<std::function<void(int)>>(step)](int n) {
            trace += "<" + std::to_string(n);
            if (auto self = weak.lock(); self && n < 3) {
                net::post(executor, [self, n] { (*self)(n + 1); });
            }
            trace += ">";
        };
        net::post(executor, [step] { (*step)(0); });
        net::post(executor, [&] { trace += "b"; });
        // Dispatch while a handler runs: at once, inside it.
        net::dispatch(executor, [&] { trace += "d"; });
        trace += "|";
    });
    // All of it ran before the pass ended (runThere returned), none inside its poster.
    EXPECT_EQ(trace, "d|<0>b<1><2><3>");
    EXPECT_NE(handlerThread, std::this_thread::get_id());
}

TEST_F(BurstExecutorTest, PostsFromOtherThreadsGoThroughTheIoContext) {
    std::promise<std::thread::id> ranOn;
    net::post(BurstExecutor(m_io), [&] { ranOn.set_value(std::this_thread::get_id()); });
    EXPECT_EQ(ranOn.get_future().get(), m_thread.get_id());
}

}  // namespace
}  // namespace tavix
