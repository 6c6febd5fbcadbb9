#include "engine/audio/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
// The browser's OpenAL (emscripten's) has no extensions header and no loopback device.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define HM_AL_LOOPBACK 1
#else
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#endif

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace {

struct Output;
void Teardown(Output& o);

// The runtime's output; its device closes with the runtime.
struct Output {
    AudioBackend backend = AudioBackend::Null;
    bool open = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int generation = 0;
    LPALCRENDERSAMPLESSOFT render = nullptr;

    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { Teardown(*this); }
};

// Unique across runtimes too: a source made under one runtime never takes another's device for its own.
int NextGeneration() {
    static std::atomic<int> last{0};
    return ++last;
}

Output& O() {
    return Runtime::Current().Part<Output>();
}

bool MakeContext(Output& o, const ALCint* attrs) {
    o.context = alcCreateContext(o.device, attrs);
    if (!o.context || !alcMakeContextCurrent(o.context)) {
        if (o.context) alcDestroyContext(o.context);
        o.context = nullptr;
        return false;
    }
    // Linear fall-off to silence at each source's maximum distance.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    return true;
}

bool OpenLoopback(Output& o) {
#ifndef HM_AL_LOOPBACK
    (void)o;
    return false;
#else
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto openFn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    o.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openFn || !supported || !o.render) return false;
    o.device = openFn(nullptr);
    if (!o.device) return false;
    if (!supported(o.device, Audio::kLoopbackFrequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) return false;
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            Audio::kLoopbackFrequency,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            0};
    return MakeContext(o, attrs);
#endif
}

// A machine without sound answers the device probe with a page of ALSA and OpenAL complaints; the
// one line we log says all of it. ALSA's own reports go through a handler it lets us replace; it is
// reached through the loader so that builds without ALSA (phones) need nothing of it.
#ifndef __EMSCRIPTEN__
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietDeviceProbe() {
    static const bool done = [] {
        // The user's own choice of OpenAL's log level stands.
        setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
#ifndef __EMSCRIPTEN__  // a browser has no ALSA and no loader to look for it with
        if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
            using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
            using SetHandler = int (*)(Handler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(&SilentAlsaError);
            // Kept loaded: the handler must outlive every later use of ALSA by OpenAL.
        }
#endif
        return true;
    }();
    (void)done;
}

void Teardown(Output& o) {
    if (o.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(o.context);
    }
    if (o.device) alcCloseDevice(o.device);
    o.context = nullptr;
    o.device = nullptr;
    o.render = nullptr;
}

}  // namespace

AudioBackend Audio::Open(AudioBackend wanted) {
    Output& o = O();
    Close();
    o.generation = NextGeneration();
    o.open = true;
    o.backend = AudioBackend::Null;
    if (wanted == AudioBackend::Null) return o.backend;
    if (wanted == AudioBackend::Loopback) {
        if (OpenLoopback(o)) return o.backend = AudioBackend::Loopback;
        Teardown(o);
        Log::Error("Audio: the OpenAL loopback device is not available; audio is silent");
        return o.backend;
    }
    QuietDeviceProbe();
    o.device = alcOpenDevice(nullptr);
    if (o.device && MakeContext(o, nullptr)) return o.backend = AudioBackend::Device;
    Teardown(o);
    Log::Info("Audio: no sound device; playing silently");
    return o.backend;
}

void Audio::Close() {
    Output& o = O();
    Teardown(o);
    o.open = false;
    o.backend = AudioBackend::Null;
}

AudioBackend Audio::Backend() {
    return O().backend;
}
bool Audio::IsOpen() {
    return O().open;
}
int Audio::Generation() {
    return O().generation;
}

bool Audio::EnsureDevice() {
    if (!O().open) Open(AudioBackend::Auto);
    return O().context != nullptr;
}

std::vector<float> Audio::RenderMix(int frames) {
    Output& o = O();
    if (o.backend != AudioBackend::Loopback || !o.render || frames <= 0) return {};
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    o.render(o.device, out.data(), frames);
    return out;
}

}  // namespace hm
