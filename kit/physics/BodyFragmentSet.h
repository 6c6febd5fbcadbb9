#pragma once
#include <vector>

#include "engine/assets/DataAsset.h"
#include "kit/physics/BodyFragment.h"

namespace hm {

class RagdollDismembermentVisual;

// Fragments authored once per skeleton rather than per character object: the boxes name their bones,
// and ApplyTo binds each to the bone of that name below the character. A model swapped for another with
// the same bone names keeps working.
class BodyFragmentSet : public DataAsset {
public:
    std::vector<BodyFragment> Fragments;

    // Replaces the visual's fragments with these. The first becomes the root on the visual's own
    // transform; the others get the first bone named like them. Returns the names that found no bone
    // (those fragments keep no bone, so they select nothing).
    std::vector<std::string> ApplyTo(RagdollDismembermentVisual& visual) const;

    static void Reflect(TypeBuilder<BodyFragmentSet>& t);
};

}  // namespace hm
