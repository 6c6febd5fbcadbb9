#pragma once
#include <vector>

namespace hm {

enum class AudioBackend { Auto, Device, Loopback, Null };

// The program's audio output. Auto tries the default sound device and falls back to Null (no output,
// clip clocks still run) when there is none. Loopback mixes into memory on request: tests read the mix
// with RenderMix. Opens by itself (Auto) on the first sound unless opened before.
class Audio {
public:
    static constexpr int kLoopbackFrequency = 44100;

    static AudioBackend Open(AudioBackend backend);  // closes the previous output; returns what opened
    static void Close();
    static AudioBackend Backend();  // Null before anything opened
    static bool IsOpen();

    // Loopback only: mixes `frames` stereo frames, interleaved left/right in -1..1; empty otherwise.
    static std::vector<float> RenderMix(int frames);

    // Opens Auto if nothing is open yet; true when there is an OpenAL context to talk to.
    static bool EnsureDevice();

    // The output device generation; bumped on every open, so that old device buffers are not reused.
    static int Generation();
};

}  // namespace hm
