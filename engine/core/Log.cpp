#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "engine/core/LogConsole.h"

namespace hm {

namespace {
std::mutex logMutex;
Log::Sink sink;
bool console = true;

bool DebugShown() {
    static const bool shown = [] {
        const char* v = std::getenv("HM_LOG_DEBUG");
        return v && std::string_view(v) == "1";
    }();
    return shown;
}

void ToConsole(LogLevel level, const std::string& text) {
    if (!console) return;
    if (level == LogLevel::Debug && !DebugShown()) return;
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
    Sink current;
    {
        std::lock_guard lock(logMutex);
        current = sink;
    }
    if (current)
        current(level, line);
    else
        ToConsole(level, line);
}

Log::Sink Log::SetSink(Sink s) {
    std::lock_guard lock(logMutex);
    Sink old = std::move(sink);
    sink = std::move(s);
    return old;
}

void Log::SetConsoleEnabled(bool enabled) {
    console = enabled;
}

LogCapture::LogCapture(bool alsoToConsole) : echo_(alsoToConsole) {
    previous_ = Log::SetSink([this](LogLevel level, const std::string& text) {
        lines_.push_back({level, text});
        if (echo_) ToConsole(level, text);
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous_));
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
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
