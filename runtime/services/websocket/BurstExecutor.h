#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <deque>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavix {

// The executor of a connection's read handler on the I/O thread. A message that is already in the
// read buffer completes at once, and the WebSocket layer then posts its handler, as it must not run
// it inside the call that asked for the message. Through the io_context each such post is one
// more pass of its loop, with a poll of the sockets, per message. This executor instead queues
// such posts on the I/O thread while a handler of its own runs, and runs them right after it, in
// order: a burst read in one go is taken in one loop, and nothing runs inside the call that posted
// it. Posts from elsewhere go to the io_context as usual.
class BurstExecutor {
public:
    explicit BurstExecutor(boost::asio::io_context& io) noexcept : m_io(&io) {}

    boost::asio::io_context& context() const noexcept { return *m_io; }
    // Work is counted by the io_context's own guards held by the operations.
    void on_work_started() const noexcept {}
    void on_work_finished() const noexcept {}

    template <class Function, class Allocator>
    void dispatch(Function&& function, const Allocator&) const {
        if (t_running) {
            Function(std::forward<Function>(function))();
        } else if (m_io->get_executor().running_in_this_thread()) {
            run(Task::make(std::forward<Function>(function)));
        } else {
            postToIo(std::forward<Function>(function));
        }
    }
    template <class Function, class Allocator>
    void post(Function&& function, const Allocator&) const {
        if (t_running) {
            t_queue().push_back(Task::make(std::forward<Function>(function)));
        } else {
            postToIo(std::forward<Function>(function));
        }
    }
    template <class Function, class Allocator>
    void defer(Function&& function, const Allocator& allocator) const {
        post(std::forward<Function>(function), allocator);
    }

    friend bool operator==(const BurstExecutor& a, const BurstExecutor& b) noexcept { return a.m_io == b.m_io; }
    friend bool operator!=(const BurstExecutor& a, const BurstExecutor& b) noexcept { return a.m_io != b.m_io; }

private:
    // A move-only function (the handlers are move-only).
    class Task {
    public:
        template <class Function>
        static std::unique_ptr<Task> make(Function&& function) {
            return std::make_unique<Holder<std::decay_t<Function>>>(std::forward<Function>(function));
        }
        virtual ~Task() = default;
        virtual void operator()() = 0;
    };
    template <class Function>
    class Holder final : public Task {
    public:
        explicit Holder(Function&& function) : m_function(std::move(function)) {}
        explicit Holder(const Function& function) : m_function(function) {}
        void operator()() override { m_function(); }

    private:
        Function m_function;
    };

    static std::deque<std::unique_ptr<Task>>& t_queue() {
        thread_local std::deque<std::unique_ptr<Task>> queue;
        return queue;
    }

    // Runs `task`, then what it and those after it posted here.
    static void run(std::unique_ptr<Task> task) {
        struct Running {
            Running() { t_running = true; }
            ~Running() { t_running = false; }
        } running;
        (*task)();
        task.reset();
        std::deque<std::unique_ptr<Task>>& queue = t_queue();
        while (!queue.empty()) {
            std::unique_ptr<Task> next = std::move(queue.front());
            queue.pop_front();
            (*next)();
        }
    }

    template <class Function>
    void postToIo(Function&& function) const {
        auto task = std::shared_ptr<Task>(Task::make(std::forward<Function>(function)));
        boost::asio::post(*m_io, [task] { run(std::unique_ptr<Task>(new Forward(task))); });
    }
    // A task posted through the io_context (a copyable function) runs as one of ours.
    class Forward final : public Task {
    public:
        explicit Forward(std::shared_ptr<Task> task) : m_task(std::move(task)) {}
        void operator()() override { (*m_task)(); }

    private:
        std::shared_ptr<Task> m_task;
    };

    static inline thread_local bool t_running = false;
    boost::asio::io_context* m_io;
};

}  // namespace tavix
