#pragma once
#include <chrono>
#include <climits>
#include <cmath>
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The libc++ of the WebAssembly toolchain (14) has the coroutine types only as the Coroutines TS left
// them; the compiler finds them through these names in std as well.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Time.h"

namespace hm {

class Behaviour;
class RoutineScheduler;

// Book-keeping of one started routine (the outermost coroutine and whatever it awaits).
struct RoutineState {
    std::coroutine_handle<> top;
    RoutineScheduler* scheduler = nullptr;
    Ref<Object> owner;
    bool running = false;  // inside resume(): destroying the frame must wait until it suspends
    bool stopped = false;
    bool finished = false;
    // Where its timed wait sits in the scheduler's calendar, if it is in one: ending the routine empties
    // that entry, so the entry needs no reference of its own to tell an ended routine from a waiting one.
    static constexpr std::int64_t kNotTimed = INT64_MIN, kDue = INT64_MIN + 1, kBeyond = INT64_MAX;
    std::int64_t timedBucket = kNotTimed;  // kBeyond: past the calendar's horizon; kDue: in this pass
    ~RoutineState();
};

// A coroutine that the frame loop resumes after each wait. Returned by functions written as
// `Routine Foo() { co_await Seconds(1); ... }` and started with Behaviour::StartRoutine, or awaited
// from another routine (`co_await Foo();`), which runs it to its end before going on.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state;
        std::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                    auto c = h.promise().continuation;
                    return c ? c : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Awaiting a routine runs it at once, inside the awaiting one, up to its own first wait.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
        handle_.promise().state = parent.promise().state;
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Refers to a started routine; does not keep it alive.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool Running() const;
    void Stop();
    explicit operator bool() const { return Running(); }
    const std::weak_ptr<RoutineState>& State() const { return state_; }

private:
    std::weak_ptr<RoutineState> state_;
};

enum class WaitKind { Frame, PhysicsStep, EndOfFrame, Seconds, RealSeconds, Until };

// Resumes waiting routines at their slots of the frame. One per scene.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Prepare makes the state (so that an owner can list it before the first pass), Run does the first pass.
    std::shared_ptr<RoutineState> Prepare(Routine routine, Object* owner);
    void Run(const std::shared_ptr<RoutineState>& state);
    std::shared_ptr<RoutineState> Start(Routine routine, Object* owner);
    void Stop(const std::shared_ptr<RoutineState>& state);
    void StopAll();

    void Wait(const std::shared_ptr<RoutineState>& state, std::coroutine_handle<> leaf, WaitKind kind,
              double until = 0, std::function<bool()> predicate = {});

    // Slots of the frame.
    void ResumePhysicsStep();
    void ResumeFrame();  // next-frame, seconds, real seconds, conditions (worker results included)
    void ResumeEndOfFrame();

    std::size_t WaitingCount() const;

private:
    struct Waiting {
        std::shared_ptr<RoutineState> state;
        std::coroutine_handle<> leaf;
    };
    // A timed wait. The routine's state outlives it (Finish empties the entry), so it is held by a plain
    // pointer: no reference count to move on every wait and wake.
    struct Timed {
        double until;
        std::uint64_t seq;    // keeps equal times in the order they began waiting
        RoutineState* state;  // null: the routine ended while it waited
        std::coroutine_handle<> leaf;
    };
    // A calendar of 1/1024 s buckets over an 8 s horizon (later ones wait in a heap): a frame touches
    // only the buckets it has just passed, whatever the number of waiting routines, and a bucket holds
    // few enough waits that putting them in order costs little.
    class TimerQueue {
    public:
        void Push(const Timed& t);
        // Moves every entry due at `now` into `out`, in (until, seq) order.
        void TakeDue(double now, std::vector<Timed>& out);
        // Empties the entry of a routine that ends while it waits.
        void Forget(const RoutineState& state);
        template <class F>
        void ForEach(F f) const {
            for (const auto& b : ring_)
                for (const auto& t : b) f(t);
            for (const auto& t : far_) f(t);
        }

    private:
        static constexpr double kWidth = 1.0 / 1024.0;
        static constexpr std::int64_t kBuckets = 8192;
        static std::int64_t Bucket(double t) { return static_cast<std::int64_t>(std::floor(t / kWidth)); }
        void Rebuild(std::int64_t cursor);
        std::vector<std::vector<Timed>> ring_ = std::vector<std::vector<Timed>>(kBuckets);
        std::vector<Timed> far_;  // min-heap by until
        std::int64_t cursor_ = 0;
        std::size_t count_ = 0;
    };
    struct Conditional {
        Waiting w;
        std::function<bool()> predicate;
    };
    void ResumeAll(std::vector<Waiting>& list);
    void ResumeDue(TimerQueue& queue, double now);
    void Resume(RoutineState& state, std::coroutine_handle<> leaf);
    void Finish(RoutineState& state);

    // Waits that begin while a list is being resumed land in the member list and wait for the next pass.
    std::vector<Waiting> physics_, frame_, endOfFrame_, scratch_;
    TimerQueue seconds_, realSeconds_;
    std::vector<Timed> due_;
    std::vector<Timed>* resuming_ = nullptr;  // the due waits being resumed now
    std::vector<Conditional> conditions_;
    std::uint64_t seq_ = 0;
    std::unordered_map<RoutineState*, std::shared_ptr<RoutineState>> live_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double value = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
}  // namespace detail

detail::WaitAwaiter NextFrame();
detail::WaitAwaiter NextPhysicsStep();
detail::WaitAwaiter EndOfFrame();
detail::WaitAwaiter Seconds(double scaledSeconds);
detail::WaitAwaiter RealSeconds(double unscaledSeconds);
// Checked once a frame, after the frame's updates.
detail::WaitAwaiter Until(std::function<bool()> predicate);
// Waits until a started routine has ended.
detail::WaitAwaiter Finished(RoutineHandle handle);

// Frames a routine's work on a worker thread is given before the routine takes its result.
inline constexpr long kWorkerFrames = 3;

// Runs `fn` on a worker thread; the routine resumes on the main thread kWorkerFrames frames later
// (waiting for the worker then if it is not done), with fn's result. Stopping the routine waits for the
// worker, whose data lives in this frame.

template <class F>
auto OnWorker(F fn) {
    using R = std::invoke_result_t<F>;
    struct Awaiter {
        F fn;
        std::future<R> result;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
            // No threads (a browser build without them): the work runs on the main thread when the
            // result is due, which keeps the frame it lands on.
            result = std::async(std::launch::deferred, std::move(fn));
#else
            result = std::async(std::launch::async, std::move(fn));
#endif
            auto& st = h.promise().state;
            // Always kWorkerFrames frames after the one that started the work: never sooner, however
            // quick the worker (callers and tests rely on the wait spanning a frame boundary), and never
            // later, waiting for the worker if it is still busy, so that when the result lands depends on
            // frames and not on the machine's speed (a seeded run repeats exactly). A few frames give
            // the worker time to finish in parallel, so the wait rarely stalls a frame.
            const long due = Time::FrameCount() + kWorkerFrames;
            st->scheduler->Wait(st, h, WaitKind::Until, 0, [this, due] {
                if (Time::FrameCount() < due) return false;
                result.wait();
                return true;
            });
        }
        R await_resume() {
            return result.get();
        }
    };
    return Awaiter{std::move(fn), {}};
}

}  // namespace hm
