/*
 * Copies a set of fragments onto a character and finds their bones by name in its object tree.
 */
#include "kit/physics/BodyFragmentSet.h"

#include "engine/core/GameObject.h"
#include "kit/physics/RagdollDismembermentVisual.h"

namespace hm {

namespace {

Transform* FindBone(GameObject& under, const std::string& name) {
    // Depth first: a child's whole subtree is searched before its next sibling, and `under` itself
    // is never tested.
    for (const auto& ch : under.Children()) {
        if (ch->Name() == name) return ch->transform();
        if (Transform* t = FindBone(*ch, name)) return t;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> BodyFragmentSet::ApplyTo(RagdollDismembermentVisual& visual) const {
    std::vector<std::string> missing;
    visual.Fragments = Fragments;
    for (std::size_t i = 0; i < visual.Fragments.size(); ++i) {
        BodyFragment& f = visual.Fragments[i];
        // Renderers belong to one character's cuts, so none are carried over from the asset.
        f.SkinnedMeshes.clear();
        f.bone = i == 0 ? visual.transform() : FindBone(*visual.gameObject(), f.Name);
        if (!f.bone) missing.push_back(f.Name);
    }
    // An empty set still leaves the visual with a root fragment.
    if (visual.Fragments.empty()) visual.Reset();
    return missing;
}

void BodyFragmentSet::Reflect(TypeBuilder<BodyFragmentSet>& t) {
    t.Base<DataAsset>();
    t.Field("Fragments", &BodyFragmentSet::Fragments);
}

}  // namespace hm
