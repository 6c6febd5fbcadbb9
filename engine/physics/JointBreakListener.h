#pragma once

namespace hm {

class Joint;

// Implemented by behaviours that want to hear when a joint on their object breaks. Called once, after
// the step that broke it and before the joint component is destroyed.
class JointBreakListener {
public:
    virtual ~JointBreakListener() = default;
    virtual void OnJointBreak(Joint& joint, float force) = 0;
};

}  // namespace hm
