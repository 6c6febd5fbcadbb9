#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace hm {

RoutineState::~RoutineState() = default;

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::Error("routine failed with an unknown exception");
    }
    // The whole routine ends; nothing that awaited this part goes on as if it had succeeded.
    continuation = {};
    if (state) state->stopped = true;
}

bool RoutineHandle::Running() const {
    auto s = state_.lock();
    return s && !s->finished && !s->stopped;
}

void RoutineHandle::Stop() {
    if (auto s = state_.lock()) s->scheduler->Stop(s);
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

std::shared_ptr<RoutineState> RoutineScheduler::Prepare(Routine routine, Object* owner) {
    auto h = routine.Release();
    if (!h) return nullptr;
    auto st = std::make_shared<RoutineState>();
    st->top = h;
    st->scheduler = this;
    st->owner = owner;
    h.promise().state = st;
    live_.push_back(st);
    return st;
}

void RoutineScheduler::Run(const std::shared_ptr<RoutineState>& st) {
    if (st && !st->finished) Resume(st, st->top);
}

std::shared_ptr<RoutineState> RoutineScheduler::Start(Routine routine, Object* owner) {
    auto st = Prepare(std::move(routine), owner);
    Run(st);
    return st;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& st, std::coroutine_handle<> leaf) {
    st->running = true;
    leaf.resume();
    st->running = false;
    if (st->stopped || (st->top && st->top.done())) Finish(st);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& st) {
    if (st->finished) return;
    st->finished = true;
    auto top = std::exchange(st->top, {});
    if (top) top.destroy();
    std::erase(live_, st);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& st) {
    if (!st || st->finished) return;
    st->stopped = true;
    if (!st->running) Finish(st);
}

void RoutineScheduler::StopAll() {
    auto all = live_;
    for (auto& s : all) Stop(s);
}

void RoutineScheduler::Wait(const std::shared_ptr<RoutineState>& st, std::coroutine_handle<> leaf, WaitKind kind,
                            double until, std::function<bool()> predicate) {
    Waiting w{st, leaf, kind, until, std::move(predicate)};
    switch (kind) {
        case WaitKind::Frame: frame_.push_back(std::move(w)); break;
        case WaitKind::PhysicsStep: physics_.push_back(std::move(w)); break;
        case WaitKind::EndOfFrame: endOfFrame_.push_back(std::move(w)); break;
        default: timed_.push_back(std::move(w)); break;
    }
}

void RoutineScheduler::ResumeList(std::vector<Waiting>& list, const std::function<bool(Waiting&)>& ready) {
    // Waits added while resuming go to the member list and wait for the next pass.
    std::vector<Waiting> now = std::move(list);
    list.clear();
    std::vector<Waiting> keep;
    for (auto& w : now) {
        if (w.state->finished || w.state->stopped) continue;
        if (ready && !ready(w)) {
            keep.push_back(std::move(w));
            continue;
        }
        Resume(w.state, w.leaf);
    }
    list.insert(list.begin(), std::make_move_iterator(keep.begin()), std::make_move_iterator(keep.end()));
}

void RoutineScheduler::ResumePhysicsStep() { ResumeList(physics_, nullptr); }

void RoutineScheduler::ResumeFrame() {
    ResumeList(frame_, nullptr);
    ResumeList(timed_, [](Waiting& w) {
        switch (w.kind) {
            case WaitKind::Seconds: return Time::TimeSinceStart() + 1e-9 >= w.until;
            case WaitKind::RealSeconds: return Time::UnscaledTimeSinceStart() + 1e-9 >= w.until;
            default: return w.predicate();
        }
    });
}

void RoutineScheduler::ResumeEndOfFrame() { ResumeList(endOfFrame_, nullptr); }

std::size_t RoutineScheduler::WaitingCount() const {
    return physics_.size() + frame_.size() + endOfFrame_.size() + timed_.size();
}

namespace detail {
void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& st = h.promise().state;
    double until = 0;
    if (kind == WaitKind::Seconds) until = Time::TimeSinceStart() + value;
    if (kind == WaitKind::RealSeconds) until = Time::UnscaledTimeSinceStart() + value;
    st->scheduler->Wait(st, h, kind, until, std::move(predicate));
}
}  // namespace detail

detail::WaitAwaiter NextFrame() { return {WaitKind::Frame}; }
detail::WaitAwaiter NextPhysicsStep() { return {WaitKind::PhysicsStep}; }
detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame}; }
detail::WaitAwaiter Seconds(double s) { return {WaitKind::Seconds, s}; }
detail::WaitAwaiter RealSeconds(double s) { return {WaitKind::RealSeconds, s}; }
detail::WaitAwaiter Until(std::function<bool()> predicate) { return {WaitKind::Until, 0, std::move(predicate)}; }
detail::WaitAwaiter Finished(RoutineHandle handle) {
    return Until([w = handle.State()] {
        auto s = w.lock();
        return !s || s->finished;
    });
}

}  // namespace hm
