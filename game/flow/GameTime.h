#pragma once
#include <array>
#include <cstddef>

namespace game {

// The game's one hand on the clock's scale. Slow motion is asked for by its sources, each on its own
// (a cup in the last metres of its flight, a finisher), and the hit-stop holds time still on top of
// whatever they ask: the clock runs at 0 while held, else at the slowest scale asked for, else at 1.
// So a stop that starts or ends while a source comes or goes gives back what the sources ask for then,
// and a source asking again every step never undoes a stop. The physics step shrinks with the scale,
// keeping the steps per real second, so slowed bodies move as smoothly as ever.
//
// The requests belong to the running scene: a new scene starts at normal time.
class GameTime {
public:
    enum class Source : std::size_t { Cup, Finisher, Count };

    static constexpr float kNormalStep = 0.02f;
    static constexpr float kCupScale = 1.0f / 3.0f;

    // Asks for slow motion at `scale` (0 < scale <= 1) until released; a new scale replaces the source's old
    // one.
    static void Slow(Source source, float scale);
    static void Release(Source source);
    static bool Slowed(Source source);

    static void Hold(bool held);
    static bool Held();

    // Back to normal time: every source released, the hold let go.
    static void Normal();

    // What the sources ask for, the hold aside.
    static float SlowScale();

private:
    struct State {
        std::array<float, static_cast<std::size_t>(Source::Count)> slow{};  // 0: not asking
        bool held = false;
    };
    static State& Get();
    static void Apply();
};

}  // namespace game
