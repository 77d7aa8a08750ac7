#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace fieldops {

class Scheduler;

// Names one started routine; stays valid (and harmless) after the routine ended.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0; // 0: never started
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;

    // co_await on a handle waits until that routine has ended.
    Scheduler* scheduler = nullptr;
    bool await_ready() const noexcept;
    template <class Promise> void await_suspend(std::coroutine_handle<Promise> waiting) const;
    void await_resume() const noexcept {}
};

// Where routine frames live: freed frames are kept by size and handed to the next routine of about their size, so
// starting a short routine (a shot, a turn) while the game runs allocates nothing once the pool has warmed up.
// One pool per thread; under AddressSanitizer every frame is its own allocation, so that a use after the end
// is still caught.
struct FramePool {
    static void* allocate(std::size_t size);
    static void release(void* frame, std::size_t size) noexcept;
};

// The body of a timed routine: a coroutine of a component's member function. Created suspended; the
// scheduler owns its frame once it is started and destroys it when it ends or is stopped.
class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        std::uint32_t slot = 0;
        std::exception_ptr error;

        static void* operator new(std::size_t size) { return FramePool::allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { FramePool::release(frame, size); }

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    // Hands the frame over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Waits a number of seconds of scaled game time; resumes on the first frame after it has elapsed. With a fixed
// step, a wait of whole steps ends on that step's frame: wait(0.1f) at 0.02 s is five frames.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return WaitSeconds{seconds}; }
// Resumes in the next frame, whatever the time scale.
inline WaitSeconds next_frame() { return WaitSeconds{0.0f}; }

} // namespace fieldops
