/*
 * Turns each animation of a parsed glTF model into a clip, in file order. Node paths are built
 * once up front from the parent links, and each channel then becomes one track that looks up its
 * target's path by node index. Events are read and sorted once all tracks of a clip are in place.
 */
#include "engine/animation/GltfClips.h"

#include <algorithm>
#include <string>

#include "engine/assets/AssetError.h"

namespace hm {

std::vector<std::shared_ptr<AnimationClip>> ClipsFromModel(const GltfData& model) {
    // The reader refuses node loops, so every chain of parents ends.
    std::vector<std::string> paths(model.nodes.size());
    auto pathOf = [&](int node) {
        std::string p = model.nodes[node].name;
        // Climbs to the root, putting each ancestor in front: "Hand" becomes "Arm/Hand", then
        // "Hips/Arm/Hand". A root node keeps its bare name.
        for (int n = model.nodes[node].parent; n >= 0; n = model.nodes[n].parent)
            p = model.nodes[n].name + "/" + p;
        return p;
    };
    for (std::size_t i = 0; i < paths.size(); ++i) paths[i] = pathOf(static_cast<int>(i));

    std::vector<std::shared_ptr<AnimationClip>> clips;
    for (std::size_t ai = 0; ai < model.animations.size(); ++ai) {
        const GltfAnimation& anim = model.animations[ai];
        const std::string at = "animations/" + std::to_string(ai);
        auto clip = std::make_shared<AnimationClip>();
        clip->name = anim.name;
        for (std::size_t ci = 0; ci < anim.channels.size(); ++ci) {
            const GltfChannel& ch = anim.channels[ci];
            AnimationTrack track;
            track.path = paths[ch.node];
            switch (ch.path) {
                case GltfPath::Translation:
                    track.property = TrackProperty::Position;
                    break;
                case GltfPath::Rotation:
                    track.property = TrackProperty::Rotation;
                    break;
                case GltfPath::Scale:
                    track.property = TrackProperty::Scale;
                    break;
            }
            switch (ch.interpolation) {
                case GltfInterpolation::Linear:
                    track.interpolation = Interpolation::Linear;
                    break;
                case GltfInterpolation::Step:
                    track.interpolation = Interpolation::Step;
                    break;
                case GltfInterpolation::CubicSpline:
                    // Throwing discards the clips already converted, so one such channel fails the
                    // whole model.
                    throw AssetError(model.file, at + "/channels/" + std::to_string(ci),
                                     "interpolation CUBICSPLINE is not supported");
            }
            track.times = ch.times;
            track.values = ch.values;
            // glTF key times ascend, so back() is the track's latest key: tracks ending at 0.8 and
            // 1.5 raise the length to at least 1.5. A track without keys adds nothing.
            if (!track.times.empty()) clip->length = std::max(clip->length, track.times.back());
            clip->tracks.push_back(std::move(track));
        }
        if (anim.extras.is_object() && anim.extras.contains("events"))
            clip->events = AnimationClip::EventsFromJson(anim.extras["events"], model.file + ": " + at);
        clip->SortEvents();
        clips.push_back(std::move(clip));
    }
    return clips;
}

}  // namespace hm
