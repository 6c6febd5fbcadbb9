#pragma once
#include <cstdint>
#include <fstream>
#include <string>

namespace hm {

// Writes what the loopback output mixes to a 16-bit stereo WAV file as the simulation advances. Advance
// renders exactly the frames the simulated time has reached, so a seeded run writes the same bytes every
// time and the file is as long as the run. Needs Audio opened as Loopback; without it the file is silent.
class MixRecorder {
public:
    MixRecorder() = default;
    MixRecorder(const MixRecorder&) = delete;
    MixRecorder& operator=(const MixRecorder&) = delete;
    ~MixRecorder();

    // Creates (or empties) the file now, so that a path that cannot be written is found before the run.
    bool Open(const std::string& path, std::string& why);
    bool IsOpen() const { return out_.is_open(); }
    // Renders the mix up to `seconds` of simulated time since Open and appends it.
    void Advance(double seconds);
    // Completes the header; false with the reason when the file could not be written whole.
    bool Finish(std::string& why);
    std::int64_t Frames() const { return frames_; }

private:
    void WriteHeader(std::uint32_t dataBytes);

    std::ofstream out_;
    std::string path_;
    double seconds_ = 0;
    std::int64_t frames_ = 0;
};

}  // namespace hm
