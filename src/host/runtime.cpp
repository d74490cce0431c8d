/*
 * Runs jobs on a pool and on a single lane thread, and hands others to the main loop. The pool and
 * the lane have a queue, a mutex and a condition variable apiece: a worker sleeps until a job or
 * the stop flag shows, takes the front job and runs it unlocked, so a job may queue more work. A
 * job must not throw, since an exception leaving a thread ends the program.
 */
#include "host/runtime.hpp"

#include <glib.h>

namespace vebo {

namespace {

gboolean run_idle(gpointer data) {
    auto* job = static_cast<Runtime::Job*>(data);
    (*job)();
    // One run per job: GLib then drops the source and calls free_job to delete it.
    return G_SOURCE_REMOVE;
}

void free_job(gpointer data) { delete static_cast<Runtime::Job*>(data); }

void post_to_glib(Runtime::Job job) {
    // Always queued, even from the main thread, so posting never re-enters the caller.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_idle, new Runtime::Job(std::move(job)), free_job);
}

}  // namespace

Runtime::Runtime(std::size_t pool_cap, MainPoster poster)
    : cap_(pool_cap == 0 ? 1 : pool_cap), poster_(poster ? std::move(poster) : MainPoster(post_to_glib)) {
    lane_ = std::thread([this] { lane_worker(); });
}

Runtime::~Runtime() {
    {
        std::lock_guard lock(pool_mu_);
        // Set under the lock: otherwise a worker that has just tested its condition could miss the
        // notify, and the join would hang.
        stopping_ = true;
    }
    pool_cv_.notify_all();
    {
        std::lock_guard lock(lane_mu_);
        lane_stopping_ = true;
    }
    lane_cv_.notify_all();
    // Workers leave on an empty queue, so the joins also wait for jobs still queued.
    for (auto& t : pool_) t.join();
    lane_.join();
}

void Runtime::spawn(Job job) {
    std::unique_lock lock(pool_mu_);
    pool_jobs_.push_back(std::move(job));
    // A woken thread counts as idle until it takes the lock, hence the queue length and not zero:
    // with one idle thread and two quick calls, the second sees 1 < 2 and starts a thread.
    if (idle_ < pool_jobs_.size() && pool_.size() < cap_) {
        pool_.emplace_back([this] { pool_worker(); });
    }
    lock.unlock();
    pool_cv_.notify_one();
}

void Runtime::pool_worker() {
    std::unique_lock lock(pool_mu_);
    for (;;) {
        ++idle_;
        pool_cv_.wait(lock, [this] { return stopping_ || !pool_jobs_.empty(); });
        --idle_;
        if (pool_jobs_.empty()) return;  // stopping with nothing left
        Job job = std::move(pool_jobs_.front());
        pool_jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

void Runtime::on_lane(Job job) {
    {
        std::lock_guard lock(lane_mu_);
        lane_jobs_.push_back(std::move(job));
    }
    lane_cv_.notify_one();
}

void Runtime::lane_worker() {
    std::unique_lock lock(lane_mu_);
    for (;;) {
        lane_cv_.wait(lock, [this] { return lane_stopping_ || !lane_jobs_.empty(); });
        if (lane_jobs_.empty()) return;
        Job job = std::move(lane_jobs_.front());
        lane_jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

void Runtime::post_main(Job job) { poster_(std::move(job)); }

std::size_t Runtime::pool_threads() const {
    std::lock_guard lock(pool_mu_);
    return pool_.size();
}

}  // namespace vebo
