/*
 * Runs coroutines that suspend for a frame, a physics step, a time or a condition, and resumes
 * them at set points of the frame. Prepare takes over a suspended coroutine and lists its state in
 * live_; Run and the later passes enter it through Resume. Each co_await of a wait reaches Wait
 * through await_suspend, which files the innermost coroutine under the state shared by the whole
 * routine. Finish is the single way out: it destroys the outermost frame and empties timed
 * entries, which hold plain pointers and would otherwise dangle.
 */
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
    // When an awaited inner coroutine fails, the outermost one is still suspended and not done.
    // This flag is what makes Resume call Finish once control returns to it.
    if (state) state->stopped = true;
}

// False for an empty or expired handle, and also for a routine that was stopped from within but
// has not suspended yet.
bool RoutineHandle::Running() const {
    auto s = state_.lock();
    return s && !s->finished && !s->stopped;
}

void RoutineHandle::Stop() {
    if (auto s = state_.lock()) s->scheduler->Stop(s);
}

// Frames are destroyed while live_ and the calendars, which Finish searches, still exist.
RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

// None of the routine's body runs here, since initial_suspend holds it at its start. Release moves
// the duty of destroying the frame from the Routine to Finish. An empty Routine gives null, which
// Run and Stop accept.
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
    if (st && !st->finished) Resume(*st, st->top);
}

// The first pass happens inside this call, so a routine that reaches no wait comes back already
// finished.
std::shared_ptr<RoutineState> RoutineScheduler::Start(Routine routine, Object* owner) {
    auto st = Prepare(std::move(routine), owner);
    Run(st);
    return st;
}

// `leaf` is the coroutine that waited, perhaps deep inside `top`; finishing is judged on `top`. A
// Stop made during resume() only sets the flag, and the frame is destroyed here once it has
// suspended.
void RoutineScheduler::Resume(RoutineState& st, std::coroutine_handle<> leaf) {
    st.running = true;
    leaf.resume();
    st.running = false;
    if (st.stopped || (st.top && st.top.done())) Finish(st);
}

void RoutineScheduler::Finish(RoutineState& st) {
    if (st.finished) return;
    // Set before the frame is destroyed, so a destructor in it that stops this same routine
    // returns at once.
    st.finished = true;
    // Held until the end here: the scheduler's reference may be the last one.
    std::shared_ptr<RoutineState> keep;
    if (auto it = live_.find(&st); it != live_.end()) {
        keep = std::move(it->second);
        live_.erase(it);
    }
    auto top = std::exchange(st.top, {});
    // Inner coroutines go too: each is owned by a Routine object living in its parent's frame.
    if (top) top.destroy();
    if (st.timedBucket == RoutineState::kDue) {
        for (auto& t : *resuming_)
            if (t.state == &st) t.state = nullptr;
    } else if (st.timedBucket != RoutineState::kNotTimed) {
        // The state does not record which calendar it waits in, so both are asked; the wrong one
        // finds no match.
        seconds_.Forget(st);
        realSeconds_.Forget(st);
    }
    st.timedBucket = RoutineState::kNotTimed;
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& st) {
    if (!st || st->finished) return;
    st->stopped = true;
    if (!st->running) Finish(*st);
}

void RoutineScheduler::StopAll() {
    // A copy, because Finish erases from live_ and would upset a loop over it.
    std::vector<std::shared_ptr<RoutineState>> all;
    all.reserve(live_.size());
    for (auto& [raw, s] : live_) all.push_back(s);
    for (auto& s : all) Stop(s);
}

namespace {
// The standard heap keeps its greatest element in front, so ordering by "later" puts the earliest
// wait there. seq breaks ties: of two waits until 3.0, the one filed first wins.
bool Later(const auto& a, const auto& b) {
    return a.until != b.until ? a.until > b.until : a.seq > b.seq;
}
bool Earlier(const auto& a, const auto& b) {
    return Later(b, a);
}
}  // namespace

void RoutineScheduler::TimerQueue::Push(const Timed& t) {
    if (count_ == 0) cursor_ = std::min(cursor_, Bucket(t.until));
    ++count_;
    // A time already behind the cursor goes into the cursor's bucket, where the next TakeDue will
    // look. With the cursor at 2048, a wait until 1.5 s (bucket 1536) is filed in 2048.
    std::int64_t b = std::max(Bucket(t.until), cursor_);
    // The ring covers one lap, so two buckets never share a slot. From cursor 0, 2.5 s is bucket
    // 2560 and fits; 10 s is bucket 10240 and goes to the heap.
    if (b - cursor_ >= kBuckets) {
        far_.push_back(t);
        std::push_heap(far_.begin(), far_.end(), [](const Timed& x, const Timed& y) { return Later(x, y); });
        if (t.state) t.state->timedBucket = RoutineState::kBeyond;
        return;
    }
    ring_[static_cast<std::size_t>(b % kBuckets)].push_back(t);
    if (t.state) t.state->timedBucket = b;
}

// Entries are blanked, not removed, so the heap order and count_ stay valid; TakeDue drops them
// when their time comes. timedBucket limits the search to one bucket or the heap.
void RoutineScheduler::TimerQueue::Forget(const RoutineState& st) {
    auto clear = [&st](std::vector<Timed>& list) {
        for (auto& t : list)
            if (t.state == &st) t.state = nullptr;
    };
    if (st.timedBucket == RoutineState::kBeyond)
        clear(far_);
    else if (st.timedBucket != RoutineState::kNotTimed)
        clear(ring_[static_cast<std::size_t>(st.timedBucket % kBuckets)]);
}

// Refiles everything against an earlier cursor, since ring entries may now lie past the horizon.
// Their `until` is unchanged, so they wait for the clock to reach it again.
void RoutineScheduler::TimerQueue::Rebuild(std::int64_t cursor) {
    std::vector<Timed> all;
    ForEach([&all](const Timed& t) { all.push_back(t); });
    for (auto& b : ring_) b.clear();
    far_.clear();
    count_ = 0;
    cursor_ = cursor;
    for (const auto& t : all) Push(t);
}

void RoutineScheduler::TimerQueue::TakeDue(double now, std::vector<Timed>& out) {
    if (count_ == 0) return;
    const std::int64_t nowBucket = Bucket(now + 1e-9);
    if (nowBucket < cursor_) Rebuild(nowBucket);  // the clock went back (a reset)
    const std::size_t first = out.size();
    // At most one lap: going further would visit the same slots again.
    const std::int64_t last = std::min(nowBucket, cursor_ + kBuckets - 1);
    // A bucket holds only times below the next one's, so putting each bucket in order on its own puts
    // the whole batch in order.
    const auto earlier = [](const Timed& x, const Timed& y) { return Earlier(x, y); };
    for (std::int64_t b = cursor_; b <= last; ++b) {
        auto& bucket = ring_[static_cast<std::size_t>(b % kBuckets)];
        if (bucket.empty()) continue;
        const auto from = static_cast<std::ptrdiff_t>(out.size());
        if (b < nowBucket) {
            out.insert(out.end(), bucket.begin(), bucket.end());
            bucket.clear();
        } else {
            // The bucket of this very moment: only what is due now.
            auto keep = std::partition(bucket.begin(), bucket.end(),
                                       [now](const Timed& t) { return t.until > now + 1e-9; });
            // The partition put waits still to come in front. At now = 2.0 an entry for 2.0005
            // shares bucket 2048 and stays.
            out.insert(out.end(), keep, bucket.end());
            bucket.erase(keep, bucket.end());
        }
        // Mostly a handful, in the order they began waiting: an insertion sort beats a general one.
        if (out.end() - (out.begin() + from) > 32) {
            std::sort(out.begin() + from, out.end(), earlier);
            continue;
        }
        for (auto i = out.begin() + from + 1; i < out.end(); ++i) {
            if (!earlier(*i, *(i - 1))) continue;
            Timed t = *i;
            auto j = i;
            for (; j > out.begin() + from && earlier(t, *(j - 1)); --j) *j = *(j - 1);
            *j = t;
        }
    }
    // Stops at the current bucket, not past it, because that one may still hold waits due later
    // within it.
    cursor_ = std::max(cursor_, nowBucket);
    // Waits beyond the horizon come into the calendar as it moves on.
    auto later = [](const Timed& x, const Timed& y) { return Later(x, y); };
    while (!far_.empty() && Bucket(far_.front().until) - cursor_ < kBuckets) {
        std::pop_heap(far_.begin(), far_.end(), later);
        Timed t = far_.back();
        far_.pop_back();
        // Push counts the entry again. A 10 s wait moves over once the cursor reaches 2049, as
        // 10240 - 2049 is 8191.
        --count_;
        Push(t);
    }
    // Blanked entries are counted too, so everything taken out is subtracted, whether its routine
    // is alive or not.
    count_ -= out.size() - first;
}

void RoutineScheduler::Wait(const std::shared_ptr<RoutineState>& st, std::coroutine_handle<> leaf,
                            WaitKind kind, double until, std::function<bool()> predicate) {
    switch (kind) {
        case WaitKind::Frame:
            frame_.push_back({st, leaf});
            break;
        case WaitKind::PhysicsStep:
            physics_.push_back({st, leaf});
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back({st, leaf});
            break;
        case WaitKind::Seconds:
        case WaitKind::RealSeconds: {
            auto& queue = kind == WaitKind::Seconds ? seconds_ : realSeconds_;
            // One counter serves both calendars. The entry takes no reference, unlike the other
            // lists.
            queue.Push({until, ++seq_, st.get(), leaf});
            break;
        }
        case WaitKind::Until:
            conditions_.push_back({{st, leaf}, std::move(predicate)});
            break;
    }
}

void RoutineScheduler::ResumeAll(std::vector<Waiting>& list) {
    if (list.empty()) return;
    scratch_.clear();
    std::swap(scratch_, list);
    std::vector<Waiting> now = std::move(scratch_);
    // A routine resumed earlier in this pass may have ended a later one, whose leaf is then
    // destroyed; the entry's own reference keeps the flags readable.
    for (auto& w : now)
        if (!w.state->finished && !w.state->stopped) Resume(*w.state, w.leaf);
    now.clear();
    scratch_ = std::move(now);  // keeps the capacity for the next pass
}

void RoutineScheduler::ResumeDue(TimerQueue& queue, double now) {
    // Everything due is taken out before anything resumes, so a new wait of zero seconds waits a frame.
    due_.clear();
    queue.TakeDue(now, due_);
    std::vector<Timed> batch = std::move(due_);
    for (auto& t : batch)
        if (t.state) t.state->timedBucket = RoutineState::kDue;
    // Lets Finish blank entries of this batch, which are no longer in the calendar.
    resuming_ = &batch;
    // The states and frames lie all over the heap: fetching a few ahead overlaps their misses.
    constexpr std::size_t ahead = 6;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (i + ahead < batch.size() && batch[i + ahead].state) {
            __builtin_prefetch(batch[i + ahead].state);
            const auto* frame = static_cast<const char*>(batch[i + ahead].leaf.address());
            __builtin_prefetch(frame);
            __builtin_prefetch(frame + 64);
        }
        Timed& t = batch[i];
        if (!t.state) continue;  // ended while it waited
        RoutineState& st = *t.state;
        // Must come before Resume: the routine may wait again, and clearing the mark afterwards
        // would wipe the new bucket, leaving Finish unable to find that entry.
        st.timedBucket = RoutineState::kNotTimed;
        t.state = nullptr;
        if (!st.stopped) Resume(st, t.leaf);
    }
    resuming_ = nullptr;
    batch.clear();
    due_ = std::move(batch);
}

void RoutineScheduler::ResumePhysicsStep() {
    ResumeAll(physics_);
}

// The order matters: a routine resumed from one group can meet a later group in the same call, as
// when Seconds(0) follows NextFrame.
void RoutineScheduler::ResumeFrame() {
    ResumeAll(frame_);
    ResumeDue(seconds_, Time::TimeSinceStart());
    ResumeDue(realSeconds_, Time::UnscaledTimeSinceStart());
    if (!conditions_.empty()) {
        std::vector<Conditional> list = std::move(conditions_);
        conditions_.clear();
        std::vector<Conditional> keep;
        for (auto& c : list) {
            // Comes before the predicate runs, since a predicate may point into the routine's
            // frame, as OnWorker's does, and that frame is gone once finished.
            if (c.w.state->finished || c.w.state->stopped) continue;
            if (c.predicate())
                Resume(*c.w.state, c.w.leaf);
            else
                keep.push_back(std::move(c));
        }
        // Unmet conditions go ahead of those added during the loop, keeping the order in which
        // they began.
        conditions_.insert(conditions_.begin(), std::make_move_iterator(keep.begin()),
                           std::make_move_iterator(keep.end()));
    }
}

void RoutineScheduler::ResumeEndOfFrame() {
    ResumeAll(endOfFrame_);
}

// Ended routines can linger in the lists until the next pass, so each entry is checked and not
// just the sizes added up.
std::size_t RoutineScheduler::WaitingCount() const {
    std::size_t n = 0;
    auto waiting = [](const RoutineState* st) { return st && !st->finished && !st->stopped; };
    auto count = [&](const auto& list) {
        for (const auto& e : list) {
            if constexpr (requires { e.w; })
                n += waiting(e.w.state.get());
            else
                n += waiting(e.state.get());
        }
    };
    count(physics_);
    count(frame_);
    count(endOfFrame_);
    for (const TimerQueue* q : {&seconds_, &realSeconds_})
        q->ForEach([&](const Timed& t) { n += waiting(t.state); });
    count(conditions_);
    return n;
}

namespace detail {
void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& st = h.promise().state;
    double until = 0;
    // The time is fixed when the wait begins, not when Seconds() is called: Seconds(1.5) awaited
    // at 10.0 gives 11.5.
    if (kind == WaitKind::Seconds) until = Time::TimeSinceStart() + value;
    if (kind == WaitKind::RealSeconds) until = Time::UnscaledTimeSinceStart() + value;
    st->scheduler->Wait(st, h, kind, until, std::move(predicate));
}
}  // namespace detail

detail::WaitAwaiter NextFrame() {
    return {WaitKind::Frame, 0, {}};
}
detail::WaitAwaiter NextPhysicsStep() {
    return {WaitKind::PhysicsStep, 0, {}};
}
detail::WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0, {}};
}
detail::WaitAwaiter Seconds(double s) {
    return {WaitKind::Seconds, s, {}};
}
detail::WaitAwaiter RealSeconds(double s) {
    return {WaitKind::RealSeconds, s, {}};
}
// The predicate is not tried at the co_await itself; even a true one suspends the routine until
// ResumeFrame checks it.
detail::WaitAwaiter Until(std::function<bool()> predicate) {
    return {WaitKind::Until, 0, std::move(predicate)};
}
detail::WaitAwaiter Finished(RoutineHandle handle) {
    // Holds a weak reference, so a state already gone, or an empty handle, counts as ended.
    // Testing `finished` and not `stopped` waits until the frame is being torn down.
    return Until([w = handle.State()] {
        auto s = w.lock();
        return !s || s->finished;
    });
}

}  // namespace hm
