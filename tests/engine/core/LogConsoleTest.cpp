// What the console makes of rich-text log lines, on a terminal and in a file.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/LogConsole.h"

namespace {

using hm::ConsoleColors;

struct Case {
    const char* text;
    ConsoleColors colors;
    const char* shown;
};

TEST(LogConsoleTest, TagsBecomeEscapesOnATerminalAndVanishElsewhere) {
    const Case cases[] = {
        {"<color=green>Levels Recomputed</color>", ConsoleColors::None, "Levels Recomputed"},
        {"<color=green>Levels Recomputed</color>", ConsoleColors::Basic, "\033[32mLevels Recomputed\033[39m"},
        {"<color=green>Levels Recomputed</color>", ConsoleColors::Full,
         "\033[38;5;28mLevels Recomputed\033[39m"},
        {"<color=red>There is no prefab attached!</color>", ConsoleColors::Basic,
         "\033[91mThere is no prefab attached!\033[39m"},
        // Hex colours go to the nearest of the palette: pure blue on 256 colours, orange on 16 is the dark
        // yellow.
        {"<color=#0000ff>x</color>", ConsoleColors::Full, "\033[38;5;21mx\033[39m"},
        {"<color=#FFA500cc>x</color>", ConsoleColors::Basic, "\033[33mx\033[39m"},
        {"<color=#808080>x</color>", ConsoleColors::Full, "\033[38;5;244mx\033[39m"},
        // A span inside a span gives the outer colour back when it closes.
        {"<color=red>a<color=blue>b</color>c</color>", ConsoleColors::Basic,
         "\033[91ma\033[34mb\033[91mc\033[39m"},
        {"<b>bold</b> <i>it</i> <size=40>big</size>", ConsoleColors::Basic,
         "\033[1mbold\033[22m \033[3mit\033[23m big"},
        {"<b>bold</b> <i>it</i> <size=40>big</size>", ConsoleColors::None, "bold it big"},
        // Unclosed spans are reset at the end of the line.
        {"<color=yellow>left open", ConsoleColors::Basic, "\033[93mleft open\033[0m"},
        // What is not one of the tags stays as written.
        {"a < b and c > d", ConsoleColors::Basic, "a < b and c > d"},
        {"<color=nocolour>x</color>", ConsoleColors::None, "<color=nocolour>x</color>"},
        {"<blink>x</blink> </b>", ConsoleColors::None, "<blink>x</blink> </b>"},
        {"Привет <color=white>мир</color>", ConsoleColors::None, "Привет мир"},
        {"", ConsoleColors::Full, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hm::ConsoleText(c.text, c.colors), c.shown)
            << c.text << " colours " << static_cast<int>(c.colors);
}

TEST(LogConsoleTest, TheLogItselfKeepsTheTags) {
    hm::LogCapture capture;
    hm::Log::Info("<color=green>Levels Recomputed</color>");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, "<color=green>Levels Recomputed</color>");
}

}  // namespace
