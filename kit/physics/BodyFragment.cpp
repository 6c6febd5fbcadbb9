/*
 * Finds the closest fragment above this one by climbing the bone hierarchy, and registers the
 * fragment's fields for reflection. The dismemberment routine uses the search to learn whose
 * renderers a cut has to divide.
 */
#include "kit/physics/BodyFragment.h"

namespace hm {

BodyFragment* BodyFragment::GetNearestParent(const std::vector<BodyFragment*>& Parents) const {
    const Transform* own = bone.Get();
    // The climb is the outer loop, so distance up the hierarchy decides first and list order only
    // settles ties on one bone. With bones hips > spine > arm and Parents {hips, spine}, a
    // fragment on arm gets spine. Without a bone of its own the loop never starts.
    for (const Transform* a = own ? own->Parent() : nullptr; a; a = a->Parent())
        for (BodyFragment* p : Parents)
            if (p && p->bone.Get() == a && a != own) return p;
    return nullptr;
}

void BodyFragment::Reflect(TypeBuilder<BodyFragment>& t) {
    t.Field("ShowWireframe", &BodyFragment::ShowWireframe);
    t.Field("ShowProperties", &BodyFragment::ShowProperties);
    t.Field("Name", &BodyFragment::Name);
    t.Field("bone", &BodyFragment::bone);
    t.Field("BoundsDetails", &BodyFragment::BoundsDetails);
    t.Field("Position", &BodyFragment::Position);
    t.Field("Rotation", &BodyFragment::Rotation);
    t.Field("Size", &BodyFragment::Size);
    t.Field("BoneEffect", &BodyFragment::BoneEffect);
    t.Field("BoneEffectDetails", &BodyFragment::BoneEffectDetails);
    t.Field("BoneEffectPosition", &BodyFragment::BoneEffectPosition);
    t.Field("BoneEffectRotation", &BodyFragment::BoneEffectRotation);
    t.Field("BoneEffectSize", &BodyFragment::BoneEffectSize);
    t.Field("BoneParentEffect", &BodyFragment::BoneParentEffect);
    t.Field("BoneParentEffectDetails", &BodyFragment::BoneParentEffectDetails);
    t.Field("BoneParentEffectPosition", &BodyFragment::BoneParentEffectPosition);
    t.Field("BoneParentEffectRotation", &BodyFragment::BoneParentEffectRotation);
    t.Field("BoneParentEffectSize", &BodyFragment::BoneParentEffectSize);
    t.Field("color", &BodyFragment::color);
    t.Field("SkinnedMeshes", &BodyFragment::SkinnedMeshes);
}

}  // namespace hm
