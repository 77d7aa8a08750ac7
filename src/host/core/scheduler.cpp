#include "host/core/scheduler.hpp"

#include "host/core/component.hpp"
#include "host/core/missing_reference.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <vector>

namespace fieldops {

namespace {

constexpr double kWaitRounding = std::numeric_limits<float>::epsilon(); // of a wait, relative: its float rounding
constexpr double kClockRounding = 1e-12; // of a wake time, relative: far under a frame even after years of game time

// A copy of a list the loop over it may change: on the stack when short, as the lists copied here (an owner's
// routines, a routine's waiters) nearly always are, so that ending a routine allocates nothing.
template <class T> class ShortCopy {
public:
    explicit ShortCopy(const std::vector<T>& from) : size_(from.size()) {
        if (size_ <= kInline) std::copy(from.begin(), from.end(), inline_.begin());
        else heap_ = from;
    }
    const T* begin() const { return size_ <= kInline ? inline_.data() : heap_.data(); }
    const T* end() const { return begin() + size_; }

private:
    static constexpr std::size_t kInline = 16;
    std::array<T, kInline> inline_{};
    std::vector<T> heap_;
    std::size_t size_;
};

} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define FIELDOPS_POOL_FRAMES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIELDOPS_POOL_FRAMES 0
#endif
#endif
#ifndef FIELDOPS_POOL_FRAMES
#define FIELDOPS_POOL_FRAMES 1
#endif

namespace {

constexpr std::size_t kFrameGrain = 64;       // bytes: frame sizes are pooled in steps of this
constexpr std::size_t kPooledFrameMax = 4096; // bytes: larger frames are rare and go to the heap
constexpr std::size_t kFrameClasses = kPooledFrameMax / kFrameGrain;

std::size_t frame_class(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain - 1; }

// Free frames of each size, each block's first bytes pointing at the next; given back when the thread ends.
struct FreeFrames {
    std::array<void*, kFrameClasses> heads{};
    ~FreeFrames() {
        for (void* block : heads)
            while (block != nullptr) {
                void* next = *static_cast<void**>(block);
                ::operator delete(block);
                block = next;
            }
        gone = true;
    }
    static thread_local bool gone; // frames freed after the thread's lists went go straight back to the heap
};
thread_local bool FreeFrames::gone = false;
thread_local FreeFrames free_frames;

} // namespace

void* FramePool::allocate(std::size_t size) {
    if (!FIELDOPS_POOL_FRAMES || size == 0 || size > kPooledFrameMax || FreeFrames::gone) return ::operator new(size);
    const std::size_t c = frame_class(size);
    void*& head = free_frames.heads[c];
    if (head == nullptr) return ::operator new((c + 1) * kFrameGrain);
    void* block = head;
    head = *static_cast<void**>(block);
    return block;
}

void FramePool::release(void* frame, std::size_t size) noexcept {
    if (!FIELDOPS_POOL_FRAMES || size == 0 || size > kPooledFrameMax || FreeFrames::gone) {
        ::operator delete(frame);
        return;
    }
    void*& head = free_frames.heads[frame_class(size)];
    *static_cast<void**>(frame) = head;
    head = frame;
}

bool RoutineHandle::await_ready() const noexcept { return scheduler == nullptr || !scheduler->running(*this); }

void WaitSeconds::await_suspend(Routine::Handle routine) const {
    routine.promise().scheduler->sleep(routine.promise().slot, seconds);
}

Scheduler::Scheduler(Hooks hooks) : hooks_(std::move(hooks)) {}

Scheduler::~Scheduler() {
    for (Slot& s : slots_)
        if (s.live && s.frame) s.frame.destroy();
}

RoutineHandle Scheduler::start(Component& owner, std::string_view name, Routine body) {
    Routine::Handle frame = body.release();
    if (!frame) return {};
    std::uint32_t index;
    if (!free_slots_.empty()) {
        index = free_slots_.back();
        free_slots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.frame = frame;
    s.owner = &owner;
    s.name.assign(name);
    s.waiters.clear();
    s.live = true;
    s.executing = false;
    s.stop_requested = false;
    frame.promise().scheduler = this;
    frame.promise().slot = index;
    owner.routine_slots_.push_back(index);
    ++live_count_;
    const RoutineHandle handle{index, s.generation, this};
    run(index);
    return handle;
}

bool Scheduler::running(RoutineHandle handle) const {
    return handle.generation != 0 && handle.slot < slots_.size() && slots_[handle.slot].live &&
           slots_[handle.slot].generation == handle.generation;
}

void Scheduler::stop(RoutineHandle handle) {
    if (running(handle)) request_stop(handle.slot);
}

void Scheduler::stop_named(Component& owner, std::string_view name) {
    const ShortCopy<std::uint32_t> slots(owner.routine_slots_);
    for (std::uint32_t slot : slots)
        if (slots_[slot].live && slots_[slot].name == name) request_stop(slot);
}

void Scheduler::stop_all(Component& owner) {
    const ShortCopy<std::uint32_t> slots(owner.routine_slots_);
    for (std::uint32_t slot : slots)
        if (slots_[slot].live) request_stop(slot);
}

void Scheduler::request_stop(std::uint32_t slot) {
    // A routine that stops itself (or its caller) keeps running to its next wait, then ends.
    if (slots_[slot].executing) {
        slots_[slot].stop_requested = true;
        return;
    }
    finish(slot);
}

void Scheduler::sleep(std::uint32_t slot, float seconds) {
    const double now = hooks_.now();
    // A wait is the float nearest to what its author wrote (0.1f is 0.100000001 s) and the clock is exact to
    // a few ulps: both are forgiven, so that a wait of whole steps ends on that step's frame, not one later.
    const double wake = (now + static_cast<double>(seconds) * (1.0 - kWaitRounding)) * (1.0 - kClockRounding);
    // A wait too short to move the clock is a wait for the next frame; so the queue only ever holds
    // sleepers that cannot be due in the frame they went to sleep in.
    if (!(wake > now)) {
        frame_waiters_.push_back(Sleeper{now, order_++, slot, slots_[slot].generation, hooks_.frame()});
        return;
    }
    push(slot, wake);
}

void Scheduler::wait_for(std::uint32_t slot, RoutineHandle child) {
    if (running(child)) {
        slots_[child.slot].waiters.push_back(RoutineHandle{slot, slots_[slot].generation, this});
    } else {
        push(slot, hooks_.now()); // due at once: goes on in this resume phase
    }
}

void Scheduler::push(std::uint32_t slot, double wake) {
    queue_.push(Sleeper{wake, order_++, slot, slots_[slot].generation, hooks_.frame()});
}

void Scheduler::run(std::uint32_t slot) {
    slots_[slot].executing = true;
    Routine::Handle frame = slots_[slot].frame;
    frame.resume();
    slots_[slot].executing = false;
    if (frame.done() || slots_[slot].stop_requested) finish(slot);
}

void Scheduler::finish(std::uint32_t slot) {
    Slot& s = slots_[slot];
    Routine::Handle frame = s.frame;
    if (std::exception_ptr error = frame.promise().error) {
        try {
            std::rethrow_exception(error);
        } catch (const MissingReference& missing) {
            if (hooks_.on_missing) hooks_.on_missing(missing);
        } catch (const std::exception& e) {
            if (hooks_.on_error) hooks_.on_error(s.name, e.what());
        } catch (...) {
            if (hooks_.on_error) hooks_.on_error(s.name, "unknown error");
        }
    }
    const ShortCopy<RoutineHandle> waiters(s.waiters);
    s.waiters.clear(); // the slot keeps the list's room for its next routine
    std::erase(s.owner->routine_slots_, slot);
    s.frame = {};
    s.owner = nullptr;
    s.live = false;
    s.stop_requested = false;
    if (++s.generation == 0) s.generation = 1;
    free_slots_.push_back(slot);
    --live_count_;
    frame.destroy();
    // The parents go on in this frame's resume phase, after the child has ended for any reason.
    for (const RoutineHandle& waiter : waiters)
        if (running(waiter)) push(waiter.slot, hooks_.now());
    if (queue_.size() > 2 * live_count_ + 256) drop_stale_sleepers();
}

void Scheduler::drop_stale_sleepers() {
    // Stopped routines leave their entries behind; routines stopped and restarted all the time would
    // otherwise grow the queue without bound.
    std::vector<Sleeper> kept;
    kept.reserve(live_count_);
    while (!queue_.empty()) {
        if (running(RoutineHandle{queue_.top().slot, queue_.top().generation, this})) kept.push_back(queue_.top());
        queue_.pop();
    }
    for (const Sleeper& s : kept) queue_.push(s);
}

void Scheduler::resume_due() {
    const double now = hooks_.now();
    const std::uint64_t frame = hooks_.frame();
    auto due = [&](const Sleeper& s) { return s.wake <= now; };
    for (;;) {
        // The next due sleeper of the two lines, in (wake, order) order. Next-frame waiters that went to sleep
        // in this very frame end the list's due part: everything behind them did too.
        const bool list_due = frame_head_ < frame_waiters_.size() && frame_waiters_[frame_head_].frame != frame &&
                              due(frame_waiters_[frame_head_]);
        const bool queue_due = !queue_.empty() && due(queue_.top());
        if (!list_due && !queue_due) break;
        Sleeper next;
        if (list_due && (!queue_due || !(frame_waiters_[frame_head_] > queue_.top()))) {
            next = frame_waiters_[frame_head_++];
        } else {
            next = queue_.top();
            queue_.pop();
        }
        if (running(RoutineHandle{next.slot, next.generation, this})) run(next.slot);
    }
    frame_waiters_.erase(frame_waiters_.begin(), frame_waiters_.begin() + static_cast<std::ptrdiff_t>(frame_head_));
    frame_head_ = 0;
}

} // namespace fieldops
