/*
 * Routes each log line to a single destination: the nearest sink found by walking from the current
 * runtime outwards, or the console when there is none. The console switch is looked up by the same
 * walk. A capture is a sink that stores lines, optionally echoes them, and puts the earlier sink
 * back when it ends.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/core/LogConsole.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace {
// A runtime's own sink and console switch. A runtime that sets neither writes where the runtime it was
// opened in writes, so a capture or a quiet console outside a test's runtime still holds inside it.
struct Sinks {
    std::mutex mutex;
    Log::Sink sink;
    // Unset means no choice was made here, so the enclosing runtime is asked; false is a choice
    // and stops the search.
    std::optional<bool> console;
};

Log::Sink Swap(Runtime& runtime, Log::Sink sink) {
    Sinks& own = runtime.Part<Sinks>();
    std::lock_guard lock(own.mutex);
    Log::Sink old = std::move(own.sink);
    own.sink = std::move(sink);
    return old;
}

Log::Sink SinkInForce() {
    for (Runtime* r = &Runtime::Current(); r; r = r->Enclosing()) {
        if (Sinks* s = r->Find<Sinks>()) {
            std::lock_guard lock(s->mutex);
            // The copy lets the lock go before the sink runs, so a sink that replaces the sink
            // does not wait on its own lock.
            if (s->sink) return s->sink;
        }
    }
    return nullptr;
}

bool ConsoleEnabled() {
    for (Runtime* r = &Runtime::Current(); r; r = r->Enclosing()) {
        if (Sinks* s = r->Find<Sinks>()) {
            std::lock_guard lock(s->mutex);
            if (s->console) return *s->console;
        }
    }
    return true;
}

bool DebugShown() {
    // Read on first use and kept, so later changes to the environment have no effect.
    static const bool shown = [] {
        const char* v = std::getenv("HM_LOG_DEBUG");
        return v && std::string_view(v) == "1";
    }();
    return shown;
}

void ToConsole(LogLevel level, const std::string& text) {
    if (!ConsoleEnabled()) return;
    if (level == LogLevel::Debug && !DebugShown()) return;
    // Relies on the order of LogLevel: Debug and Info go to stdout, Warning and Error to stderr.
    FILE* out = level <= LogLevel::Info ? stdout : stderr;
    const char* prefix = level == LogLevel::Debug     ? "debug: "
                         : level == LogLevel::Info    ? ""
                         : level == LogLevel::Warning ? "warning: "
                                                      : "error: ";
    // Only what a person reads changes: the log and its capture keep the tags as written.
    static const ConsoleColors outColors = ConsoleColorsOf(fileno(stdout));
    static const ConsoleColors errColors = ConsoleColorsOf(fileno(stderr));
    const std::string shown = ConsoleText(text, out == stdout ? outColors : errColors);
    std::fprintf(out, "%s%s\n", prefix, shown.c_str());
    std::fflush(out);
}
}  // namespace

void Log::Debug(std::string_view text) {
    Write(LogLevel::Debug, text);
}
void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    std::string line(text);
    if (Sink current = SinkInForce())
        current(level, line);
    else
        ToConsole(level, line);
}

Log::Sink Log::SetSink(Sink sink) {
    return Swap(Runtime::Current(), std::move(sink));
}

void Log::SetConsoleEnabled(bool enabled) {
    Sinks& own = Runtime::Current().Part<Sinks>();
    std::lock_guard lock(own.mutex);
    own.console = enabled;
}

LogCapture::LogCapture(bool alsoToConsole) : runtime_(&Runtime::Current()), echo_(alsoToConsole) {
    // The lambda holds `this`, so the capture must stay at one address until the destructor
    // removes it. Echoing still obeys the console switch.
    previous_ = Swap(*runtime_, [this](LogLevel level, const std::string& text) {
        lines_.push_back({level, text});
        if (echo_) ToConsole(level, text);
    });
}

LogCapture::~LogCapture() {
    // Uses the remembered runtime, as another may be current by now. Nested captures must end in
    // reverse order, each restoring the sink it replaced.
    Swap(*runtime_, std::move(previous_));
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    // Counts lines, so a text occurring twice in one line adds one.
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.level == level) ++n;
    return n;
}

}  // namespace hm
