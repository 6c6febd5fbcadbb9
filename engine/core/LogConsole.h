#pragma once
#include <string>
#include <string_view>

namespace hm {

// How a console shows the rich-text tags of a log line.
enum class ConsoleColors {
    None,   // a file or a pipe: the tags are dropped, the text kept
    Basic,  // a terminal with the 16 standard colours
    Full,   // a terminal with the 256-colour palette
};

// The text of a log line as the console prints it: <color=name|#rrggbb[aa]>, <b>, <i> and <size=N> (and
// their closing tags) become ANSI escapes or nothing; anything else that looks like a tag stays text.
std::string ConsoleText(std::string_view text, ConsoleColors colors);

// What the stream can show: None unless it is a terminal that is not "dumb" and NO_COLOR is unset.
ConsoleColors ConsoleColorsOf(int fileDescriptor);

}  // namespace hm
