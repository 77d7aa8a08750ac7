#pragma once

#include "host/core/routine.hpp"

#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

class Component;
class MissingReference;

// Runs the timed routines of one world. Sleepers wait in a queue ordered by wake time (then by the order in
// which they went to sleep), so a frame costs only the routines that are due. Routines waiting for the next
// frame, the commonest wait, skip the queue: they line up in a list that is already in that order.
class Scheduler {
public:
    struct Hooks {
        std::function<double()> now;          // game time, read once per resume phase
        std::function<std::uint64_t()> frame; // frame counter
        std::function<void(const MissingReference&)> on_missing;
        std::function<void(const std::string& routine, const char* what)> on_error;
    };

    explicit Scheduler(Hooks hooks);
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    RoutineHandle start(Component& owner, std::string_view name, Routine body);
    void stop(RoutineHandle handle);
    void stop_named(Component& owner, std::string_view name);
    void stop_all(Component& owner);
    bool running(RoutineHandle handle) const;

    // Resumes every routine whose wait has elapsed and that did not go to sleep in this very frame.
    void resume_due();

    std::size_t routine_count() const { return live_count_; }
    std::size_t sleeper_count() const { return queue_.size() + (frame_waiters_.size() - frame_head_); }

    // Used by the awaiters.
    void sleep(std::uint32_t slot, float seconds);
    void wait_for(std::uint32_t slot, RoutineHandle child);

private:
    struct Slot {
        Routine::Handle frame;
        Component* owner = nullptr;
        std::string name;
        std::uint32_t generation = 1;
        std::vector<RoutineHandle> waiters; // the routines waiting for this one to end
        bool live = false;
        bool executing = false;
        bool stop_requested = false;
    };
    struct Sleeper {
        double wake;
        std::uint64_t order;
        std::uint32_t slot;
        std::uint32_t generation;
        std::uint64_t frame; // frame in which it went to sleep
        bool operator>(const Sleeper& o) const { return wake != o.wake ? wake > o.wake : order > o.order; }
    };

    void run(std::uint32_t slot);
    void finish(std::uint32_t slot);
    void request_stop(std::uint32_t slot);
    void push(std::uint32_t slot, double wake);
    void drop_stale_sleepers();

    Hooks hooks_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::priority_queue<Sleeper, std::vector<Sleeper>, std::greater<>> queue_;
    std::vector<Sleeper> frame_waiters_; // by order; wake times never decrease along it
    std::size_t frame_head_ = 0;
    std::uint64_t order_ = 0;
    std::size_t live_count_ = 0;
};

template <class Promise> void RoutineHandle::await_suspend(std::coroutine_handle<Promise> waiting) const {
    waiting.promise().scheduler->wait_for(waiting.promise().slot, *this);
}

} // namespace fieldops
