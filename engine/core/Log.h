#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

class Runtime;

// Debug lines are for developers: sinks and captures get them, the console shows them only when the
// environment has HM_LOG_DEBUG=1.
enum class LogLevel { Debug, Info, Warning, Error };

// The engine log. Texts go to sinks exactly as given (rich-text tags and non-ASCII included); only the
// console shows the tags as colours on a terminal and drops them elsewhere (LogConsole.h).
class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Debug(std::string_view text);
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Replaces the current runtime's sink (nullptr: the enclosing runtime's, or the console); returns the
    // previous one. The console switch, too, is the current runtime's and holds in the ones inside it.
    static Sink SetSink(Sink sink);
    static void SetConsoleEnabled(bool enabled);
};

// Collects every line written while it lives, in the runtime current when it was made and in those
// made inside it; for tests.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    explicit LogCapture(bool alsoToConsole = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    Runtime* runtime_;
    Log::Sink previous_;
    bool echo_;
};

}  // namespace hm
