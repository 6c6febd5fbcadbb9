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
    live_.emplace(st.get(), st);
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
    live_.erase(st.get());
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& st) {
    if (!st || st->finished) return;
    st->stopped = true;
    if (!st->running) Finish(st);
}

void RoutineScheduler::StopAll() {
    std::vector<std::shared_ptr<RoutineState>> all;
    all.reserve(live_.size());
    for (auto& [raw, s] : live_) all.push_back(s);
    for (auto& s : all) Stop(s);
}

namespace {
bool Later(const auto& a, const auto& b) { return a.until != b.until ? a.until > b.until : a.seq > b.seq; }
}  // namespace

void RoutineScheduler::Wait(const std::shared_ptr<RoutineState>& st, std::coroutine_handle<> leaf, WaitKind kind,
                            double until, std::function<bool()> predicate) {
    Waiting w{st, leaf};
    switch (kind) {
        case WaitKind::Frame: frame_.push_back(std::move(w)); break;
        case WaitKind::PhysicsStep: physics_.push_back(std::move(w)); break;
        case WaitKind::EndOfFrame: endOfFrame_.push_back(std::move(w)); break;
        case WaitKind::Seconds:
        case WaitKind::RealSeconds: {
            auto& heap = kind == WaitKind::Seconds ? seconds_ : realSeconds_;
            heap.push_back({until, ++seq_, std::move(w)});
            std::push_heap(heap.begin(), heap.end(), [](const Timed& a, const Timed& b) { return Later(a, b); });
            break;
        }
        case WaitKind::Until: conditions_.push_back({std::move(w), std::move(predicate)}); break;
    }
}

void RoutineScheduler::ResumeAll(std::vector<Waiting>& list) {
    if (list.empty()) return;
    scratch_.clear();
    std::swap(scratch_, list);
    std::vector<Waiting> now = std::move(scratch_);
    for (auto& w : now)
        if (!w.state->finished && !w.state->stopped) Resume(w.state, w.leaf);
    now.clear();
    scratch_ = std::move(now);  // keeps the capacity for the next pass
}

void RoutineScheduler::ResumeDue(std::vector<Timed>& heap, double now) {
    // Everything due is taken out before anything resumes, so a new wait of zero seconds waits a frame.
    due_.clear();
    auto later = [](const Timed& a, const Timed& b) { return Later(a, b); };
    while (!heap.empty() && heap.front().until <= now + 1e-9) {
        std::pop_heap(heap.begin(), heap.end(), later);
        due_.push_back(std::move(heap.back()));
        heap.pop_back();
    }
    std::vector<Timed> batch = std::move(due_);
    for (auto& t : batch)
        if (!t.w.state->finished && !t.w.state->stopped) Resume(t.w.state, t.w.leaf);
    batch.clear();
    due_ = std::move(batch);
}

void RoutineScheduler::ResumePhysicsStep() { ResumeAll(physics_); }

void RoutineScheduler::ResumeFrame() {
    ResumeAll(frame_);
    ResumeDue(seconds_, Time::TimeSinceStart());
    ResumeDue(realSeconds_, Time::UnscaledTimeSinceStart());
    if (!conditions_.empty()) {
        std::vector<Conditional> list = std::move(conditions_);
        conditions_.clear();
        std::vector<Conditional> keep;
        for (auto& c : list) {
            if (c.w.state->finished || c.w.state->stopped) continue;
            if (c.predicate()) Resume(c.w.state, c.w.leaf);
            else keep.push_back(std::move(c));
        }
        conditions_.insert(conditions_.begin(), std::make_move_iterator(keep.begin()),
                           std::make_move_iterator(keep.end()));
    }
}

void RoutineScheduler::ResumeEndOfFrame() { ResumeAll(endOfFrame_); }

std::size_t RoutineScheduler::WaitingCount() const {
    std::size_t n = 0;
    auto count = [&n](const auto& list) {
        for (const auto& e : list) {
            const Waiting& w = [](const auto& x) -> const Waiting& {
                if constexpr (requires { x.w; }) return x.w;
                else return x;
            }(e);
            if (!w.state->finished && !w.state->stopped) ++n;
        }
    };
    count(physics_);
    count(frame_);
    count(endOfFrame_);
    count(seconds_);
    count(realSeconds_);
    count(conditions_);
    return n;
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

detail::WaitAwaiter NextFrame() { return {WaitKind::Frame, 0, {}}; }
detail::WaitAwaiter NextPhysicsStep() { return {WaitKind::PhysicsStep, 0, {}}; }
detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
detail::WaitAwaiter Seconds(double s) { return {WaitKind::Seconds, s, {}}; }
detail::WaitAwaiter RealSeconds(double s) { return {WaitKind::RealSeconds, s, {}}; }
detail::WaitAwaiter Until(std::function<bool()> predicate) { return {WaitKind::Until, 0, std::move(predicate)}; }
detail::WaitAwaiter Finished(RoutineHandle handle) {
    return Until([w = handle.State()] {
        auto s = w.lock();
        return !s || s->finished;
    });
}

}  // namespace hm
