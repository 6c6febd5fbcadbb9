#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/world/BarrierTransition.h"
#include "platform/tween/Ease.h"

namespace game::BarrierTransitions {

// A wall that slides back and forth between two points, pausing at each end.
class BarrierMoveTransition : public BarrierTransition {
public:
    bool _startOnLeftSide = false;  // the first slide goes to the left point; otherwise to the right one
    float _transitDuration = 1;     // seconds of one slide
    float _pauseDuration = 0;       // seconds at each end
    hm::Ref<hm::Transform> _leftPoint, _rightPoint;
    // Curves by name, as the tween library reads them.
    std::string _easeToLeft = "OutBack", _easeToRight = "OutBack";

    // Ends a waiting pause, so the wall rests at that end; a slide under way completes and the wall
    // rests where it ends. A stopped wall does not start again.
    void Stop();

    // The world positions of the end points, taken when the wall was first enabled.
    glm::vec3 LeftPosition() const { return _leftPosition; }
    glm::vec3 RightPosition() const { return _rightPosition; }

    static void Reflect(hm::TypeBuilder<BarrierMoveTransition>& t);

private:
    void Prepare() override;
    void Launch() override;
    void Slide(bool toLeft);
    hm::Routine PauseCour(bool nextToLeft);

    glm::vec3 _leftPosition{0}, _rightPosition{0};
    hm::Ease easeToLeft_ = hm::Ease::OutBack, easeToRight_ = hm::Ease::OutBack;
    bool pointsSet_ = false;
    bool stopped_ = false;
};

}  // namespace game::BarrierTransitions
