// Threads of the program: a growable pool for asynchronous command bodies, one command
// lane for synchronous ones, and posting to the main (GTK) loop.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vebo {

class Runtime {
public:
    using Job = std::function<void()>;
    // How work reaches the main loop; the default queues a GLib idle source on the
    // default main context. Tests without a loop pass their own.
    using MainPoster = std::function<void(Job)>;

    explicit Runtime(std::size_t pool_cap = 512, MainPoster poster = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs `job` on the pool. A body may hold its thread for minutes (a shell
    // command), so an idle thread is reused and otherwise a new one starts, up to the cap.
    void spawn(Job job);
    // Runs `job` on the command lane: one thread, in call order.
    void on_lane(Job job);
    // Queues `job` on the main loop; fire and forget.
    void post_main(Job job);
    // Queues `fn` on the main loop and waits for its result. Never call it from the main
    // thread or while holding a lock.
    template <class F>
    auto on_main(F fn) -> decltype(fn()) {
        using R = decltype(fn());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
        auto fut = task->get_future();
        post_main([task] { (*task)(); });
        return fut.get();
    }

    std::size_t pool_threads() const;

private:
    void pool_worker();
    void lane_worker();

    mutable std::mutex pool_mu_;
    std::condition_variable pool_cv_;
    std::deque<Job> pool_jobs_;
    std::vector<std::thread> pool_;
    std::size_t idle_ = 0;
    std::size_t cap_;
    bool stopping_ = false;

    std::mutex lane_mu_;
    std::condition_variable lane_cv_;
    std::deque<Job> lane_jobs_;
    bool lane_stopping_ = false;
    std::thread lane_;

    MainPoster poster_;
};

}  // namespace vebo
