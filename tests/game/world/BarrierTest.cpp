/*
 * Checks activators and barriers one by one in a bare physics scene, without a level. BarrierTest
 * runs frames of one physics step and supplies the parts: a trigger volume at the origin, a
 * visitor that is moved into it, and barriers whose fields are set by the current configure
 * function. The tests go from the trigger and the shared start to the spin, swing and slide
 * motions, and end with an unknown easing name. Since configure stays in force until it is
 * replaced, a test has to set it before it makes the barrier it is meant for.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/Tags.h"
#include "game/world/BarrierActivator.h"
#include "game/world/BarrierMoveTransition.h"
#include "game/world/BarrierRotateTransition.h"
#include "game/world/BarrierSwingTransition.h"
#include "tests/support/PhysicsFixture.h"

namespace worldtest {

using namespace game::BarrierTransitions;

constexpr float kStep = 0.02f;  // frames of one physics step each

// Degrees between two rotations.
float DegreesBetween(const glm::quat& a, const glm::quat& b) {
    // Gives the size of the turn from a to b without its direction; the swing test, which needs a
    // sign, works it out for itself. Normalising keeps rounding drift in the inputs out of the
    // angle.
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

// PhysicsFixture is a public base, which lets the free function Stays call Frames on a test.
class BarrierTest : public ::testing::Test, public hm::test::PhysicsFixture {
protected:
    BarrierTest() : hm::test::PhysicsFixture(Stepping::FrameLoop) {}

    // Rounds to the nearest whole frame, so a quotient just under 25 still gives 25 frames for 0.5
    // s; a plain cast would drop one.
    void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds / kStep)), kStep); }

    // A volume 2 m wide at the origin. It has a kinematic body of its own, so that even a visitor
    // without a body reaches its trigger callback.
    BarrierActivator* MakeActivator() {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* g = scene().CreateObject("Activator");
        g->AddComponent<hm::Rigidbody>()->SetIsKinematic(true);
        auto* box = g->AddComponent<hm::BoxCollider>();
        // Reaches 1 m from the origin along each axis, so a visitor of radius 0.3 m is well
        // outside at x = 10 and fully inside at the origin.
        box->SetSize({2, 2, 2});
        box->SetIsTrigger(true);
        return g->AddComponent<BarrierActivator>();
    }

    // A visitor 10 m off; `onChild` puts its collider on a child of the tagged body.
    hm::GameObject* MakeVisitor(const std::string& tag, bool body, bool onChild = false) {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* g = scene().CreateObject("Visitor");
        g->SetTag(tag);
        g->transform()->SetPosition({10, 0, 0});
        if (body) g->AddComponent<hm::Rigidbody>()->SetIsKinematic(true);
        // The tag and the body stay on the root either way. A child shape follows the root, so
        // tests move the visitor through the returned object in both forms.
        hm::GameObject* holder = onChild ? scene().CreateObject("Shape", g->transform()) : g;
        holder->AddComponent<hm::SphereCollider>()->SetRadius(0.3f);
        return g;
    }

    // Passing no activator also turns _useActivator off. The configure function runs last, inside
    // the build scope, so it can overrule both fields and has done its work before the barrier's
    // first frame.
    template <class T>
    T* MakeBarrier(const std::string& name, BarrierActivator* activator = nullptr) {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* g = scene().CreateObject(name);
        auto* barrier = g->AddComponent<T>();
        barrier->_useActivator = activator != nullptr;
        barrier->_activator = activator;
        configure(*barrier);
        return barrier;
    }
    // Starts as a function that does nothing, because calling an empty std::function throws.
    std::function<void(BarrierTransition&)> configure = [](BarrierTransition&) {};

    hm::LogCapture log;
};

// One kind of visitor and whether it should set the activator off.
struct VisitorCase {
    const char* what;
    std::string tag;
    bool body, onChild, fires;
};

TEST_F(BarrierTest, OnlyThePlayersBodyFiresTheActivatorAndOnlyOnce) {
    const std::string player(game::Tags::Player);
    for (const VisitorCase& c :
         {VisitorCase{"a player collider without a body", player, false, false, false},
          VisitorCase{"a body that is not the player's", "Human", true, false, false},
          VisitorCase{"the player's body", player, true, false, true},
          VisitorCase{"a collider under the player's body", player, true, true, true}}) {
        SCOPED_TRACE(c.what);
        // A new activator for each case, since one that has fired stays spent.
        BarrierActivator* activator = MakeActivator();
        int fired = 0;
        // The handler refers to the local fired, which is fine because the activator is destroyed
        // at the end of the same pass.
        activator->onTriggered.Subscribe([&] { ++fired; });
        hm::GameObject* visitor = MakeVisitor(c.tag, c.body, c.onChild);
        // The visitor first spends two frames outside, so the move that follows is a true entry
        // into the volume.
        Frames(2, kStep);
        visitor->transform()->SetPosition({0, 0, 0});
        Frames(2, kStep);
        EXPECT_EQ(fired, c.fires ? 1 : 0);
        // Firing is what makes an activator inactive; after a visitor that does not count it must
        // still be waiting.
        EXPECT_EQ(activator->IsActive(), !c.fires);
        // Out and in again.
        visitor->transform()->SetPosition({10, 0, 0});
        Frames(2, kStep);
        visitor->transform()->SetPosition({0, 0, 0});
        Frames(2, kStep);
        EXPECT_EQ(fired, c.fires ? 1 : 0) << "an activator fires at most once";
        // Both go before the next case, which builds its own volume and visitor at the same
        // places.
        scene().DestroyImmediate(visitor);
        scene().DestroyImmediate(activator->gameObject());
    }
}

TEST_F(BarrierTest, BarriersSharingAnActivatorAllStartOnItsFiring) {
    BarrierActivator* activator = MakeActivator();
    // One function serves three barrier types, so it finds out which one it was given; swings keep
    // their defaults. The slide gets its own transform for both ends, which gives it points to run
    // between without leaving its place.
    configure = [](BarrierTransition& b) {
        if (auto* slide = dynamic_cast<BarrierMoveTransition*>(&b)) {
            slide->_leftPoint = slide->transform();
            slide->_rightPoint = slide->transform();
        }
        if (auto* spin = dynamic_cast<BarrierRotateTransition*>(&b)) spin->_speed = 2;
    };
    auto* slide = MakeBarrier<BarrierMoveTransition>("Slide", activator);
    auto* spin = MakeBarrier<BarrierRotateTransition>("Spin", activator);
    auto* swing = MakeBarrier<BarrierSwingTransition>("Swing", activator);
    auto* gone = MakeBarrier<BarrierSwingTransition>("Gone", activator);
    // Without an activator, or told not to use the one it has, a barrier starts at once.
    auto* alone = MakeBarrier<BarrierSwingTransition>("Alone");
    // MakeBarrier is called without an activator and so turns _useActivator off; this then sets
    // the activator itself, giving a barrier that has one but must not wait for it.
    configure = [activator](BarrierTransition& b) { b._activator = activator; };
    auto* ignoring = MakeBarrier<BarrierRotateTransition>("Ignoring");
    Frames(5, kStep);
    EXPECT_TRUE(alone->Launched());
    EXPECT_TRUE(ignoring->Launched());
    for (BarrierTransition* b : std::vector<BarrierTransition*>{slide, spin, swing, gone})
        EXPECT_FALSE(b->Launched()) << b->gameObject()->Name() << " waits for the activator";
    EXPECT_FLOAT_EQ(spin->CurentSpeed(), 0);
    EXPECT_FLOAT_EQ(DegreesBetween(spin->transform()->LocalRotation(), glm::quat(1, 0, 0, 0)), 0);
    // Four and not six: the barrier without an activator and the one told to ignore it have not
    // subscribed.
    EXPECT_EQ(activator->onTriggered.Count(), 4u);
    // Destroyed before the firing, so the activator must have let go of it by the time it calls
    // its listeners.
    scene().DestroyImmediate(gone->gameObject());
    EXPECT_EQ(activator->onTriggered.Count(), 3u) << "a destroyed barrier leaves the activator";

    // Moved to the origin before any frame has run, so a single frame has to cover both the
    // trigger and the launch.
    MakeVisitor(std::string(game::Tags::Player), true)->transform()->SetPosition({0, 0, 0});
    Frames(1, kStep);
    for (BarrierTransition* b : std::vector<BarrierTransition*>{slide, spin, swing})
        EXPECT_TRUE(b->Launched()) << b->gameObject()->Name();
    // The full speed is there in the frame of the launch, with no run-up.
    EXPECT_FLOAT_EQ(spin->CurentSpeed(), 2);
    EXPECT_EQ(log.Count(hm::LogLevel::Error), 0);
}

// The expected axis already carries the direction: an inverse turn about x is a normal one about
// (-1, 0, 0).
struct SpinCase {
    RotationAxis axis;
    RotationDirection direction;
    glm::vec3 turnAxis;
};

TEST_F(BarrierTest, ASpinOfTwoTurnsAHundredDegreesASecondAboutItsLocalAxis) {
    for (const SpinCase& c : {SpinCase{RotationAxis::y, RotationDirection::Normal, {0, 1, 0}},
                              SpinCase{RotationAxis::x, RotationDirection::Inverse, {-1, 0, 0}},
                              SpinCase{RotationAxis::z, RotationDirection::Normal, {0, 0, 1}}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.axis)) + "/" +
                     std::to_string(static_cast<int>(c.direction)));
        // Takes a copy of c, because configure lives on in the fixture after the loop variable is
        // gone.
        configure = [c](BarrierTransition& b) {
            auto& spin = static_cast<BarrierRotateTransition&>(b);
            spin._speed = 2;
            spin._axis = c.axis;
            spin._direction = c.direction;
        };
        auto* spin = MakeBarrier<BarrierRotateTransition>("Spin");
        // Tilted, so that a turn about the world axis instead of the local one shows.
        const glm::quat tilt = glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1, 1, 0)));
        spin->transform()->SetLocalRotation(tilt);
        // This frame starts the bar, so the second measured below holds nothing but steady
        // turning.
        Frames(1, kStep);
        const glm::quat start = spin->transform()->LocalRotation();
        Run(1);
        // A speed of 2 comes to 2 degrees a step, and 50 steps of 0.02 s make 100 degrees. The
        // turn is multiplied on the right, which applies it about the bar's own axis; on the left
        // it would be about the parent's.
        const glm::quat expected = start * glm::angleAxis(glm::radians(100.0f), c.turnAxis);
        EXPECT_LT(DegreesBetween(spin->transform()->LocalRotation(), expected), 0.05f);
        scene().DestroyImmediate(spin->gameObject());
    }
}

TEST_F(BarrierTest, StoppingASpinTwiceBringsItToRestOnce) {
    configure = [](BarrierTransition& b) { static_cast<BarrierRotateTransition&>(b)._speed = 3; };
    auto* spin = MakeBarrier<BarrierRotateTransition>("Spin");
    Frames(2, kStep);
    // Called by its registered name, the way an event binding reaches it, while the second call
    // below is a direct one.
    ASSERT_TRUE(hm::InvokeMethod(spin, "Stop")) << "a level template may bind Stop to an event";
    EXPECT_TRUE(spin->Stoped());
    Run(0.5f);
    // Half a second into the slowdown the speed must lie strictly between full and zero, which
    // rules out both a sudden halt and a stop that has not begun.
    const float half = spin->CurentSpeed();
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 3);
    spin->Stop();  // a second tween would start again from here and run a full second
    Run(0.3f);
    EXPECT_LT(spin->CurentSpeed(), half);
    // Now 1.05 s after the first Stop. A slowdown restarted by the second call at 0.5 s would run
    // until 1.5 s and still show some speed here.
    Run(0.25f);
    EXPECT_FLOAT_EQ(spin->CurentSpeed(), 0) << "at rest one second after the first Stop";
    const glm::quat rest = spin->transform()->LocalRotation();
    Run(0.5f);
    EXPECT_FLOAT_EQ(DegreesBetween(spin->transform()->LocalRotation(), rest), 0);

    // A bar stopped while it waits is not started by its activator.
    BarrierActivator* activator = MakeActivator();
    // The configure function from above still holds, so this bar has a speed of 3 and would
    // visibly turn if the activator started it.
    auto* waiting = MakeBarrier<BarrierRotateTransition>("Waiting", activator);
    Frames(1, kStep);
    waiting->Stop();
    MakeVisitor(std::string(game::Tags::Player), true)->transform()->SetPosition({0, 0, 0});
    Run(0.5f);
    EXPECT_FLOAT_EQ(waiting->CurentSpeed(), 0);
}

// Steps are in degrees per physics step, angle * 0.02 / duration: 90 degrees in 1 s gives 1.8, and
// 90 degrees in 0.5 s gives 3.6.
struct SwingCase {
    float angle, durationTo, durationFrom, stepTo, stepFrom;
};

TEST_F(BarrierTest, ASwingTurnsAConstantStepEachPhysicsStepOutAndBack) {
    for (const SwingCase& c : {SwingCase{90, 1, 0.5f, 1.8f, 3.6f}, SwingCase{45, 0.5f, 1, 1.8f, 0.9f}}) {
        SCOPED_TRACE(std::to_string(c.angle));
        configure = [c](BarrierTransition& b) {
            auto& swing = static_cast<BarrierSwingTransition&>(b);
            swing._axis = RotationAxis::x;
            swing._angle = c.angle;
            swing._durationTo = c.durationTo;
            swing._durationFrom = c.durationFrom;
            swing._pauseEnd = 0.3f;
            swing._pauseStart = 0.2f;
        };
        auto* swing = MakeBarrier<BarrierSwingTransition>("Gate");
        hm::Transform* t = swing->transform();
        // Taken before the first frame, so that the first step of the swing is measured too.
        const glm::quat rest = t->LocalRotation();
        std::vector<float> steps;  // signed degrees about x, one a physics step
        glm::quat last = rest;
        // One whole cycle, pauses included: 1 + 0.3 + 0.5 + 0.2 s is 100 frames, and the second
        // case also adds up to 100.
        const int total =
            static_cast<int>(std::lround((c.durationTo + 0.3f + c.durationFrom + 0.2f) / kStep));
        for (int i = 0; i < total; ++i) {
            Frames(1, kStep);
            const glm::quat q = t->LocalRotation();
            // The turn made in this one frame, relative to the pose of the frame before.
            const glm::quat d = glm::inverse(last) * q;
            // For a turn about x, the x part is the sine of half the angle and keeps its sign.
            // Flipping it when w is negative makes q and -q read alike, and the clamp keeps
            // rounding from leaving the range of asin.
            steps.push_back(
                glm::degrees(2 * std::asin(glm::clamp(d.x * (d.w < 0 ? -1.0f : 1.0f), -1.0f, 1.0f))));
            last = q;
        }
        // In the first case 50 steps out and 25 back, in the second 25 out and 50 back.
        const int out = static_cast<int>(std::lround(c.durationTo / kStep));
        const int back = static_cast<int>(std::lround(c.durationFrom / kStep));
        int outSteps = 0, backSteps = 0;
        for (float s : steps) {
            // Frames of the two pauses, where only rounding noise is left.
            if (std::abs(s) < 1e-3f) continue;
            if (s > 0) {
                ++outSteps;
                EXPECT_NEAR(s, c.stepTo, 1e-3f);
            } else {
                ++backSteps;
                EXPECT_NEAR(s, -c.stepFrom, 1e-3f);
            }
        }
        EXPECT_EQ(outSteps, out);
        EXPECT_EQ(backSteps, back);
        // The steps out come first, then a still pause, then the steps back.
        const auto firstBack = std::find_if(steps.begin(), steps.end(), [](float s) { return s < -1e-3f; });
        // Searching from the end finds the last step out; rend() minus this iterator is the index
        // just past it.
        const auto lastOut = std::find_if(steps.rbegin(), steps.rend(), [](float s) { return s > 1e-3f; });
        // The difference is the number of still frames between the two swings. A pause of 0.3 s is
        // 15 frames, and two are allowed for the edges.
        EXPECT_GE(std::distance(steps.begin(), firstBack) - (steps.rend() - lastOut), 0.3f / kStep - 2);
        EXPECT_LT(DegreesBetween(t->LocalRotation(), rest), 0.01f);
        scene().DestroyImmediate(swing->gameObject());
    }
}

// A duration that is no whole number of physics steps still swings the full angle each way, so the gate
// is back at its rest after every swing instead of creeping away from it.
TEST_F(BarrierTest, ASwingReturnsToItsRestCycleAfterCycle) {
    // The durations come to 27.5 and 16.5 physics steps, so neither swing ends on a step. A cycle
    // lasts 0.55 + 0.1 + 0.33 + 0.1 = 1.08 s.
    configure = [](BarrierTransition& b) {
        auto& swing = static_cast<BarrierSwingTransition&>(b);
        swing._angle = 70;
        swing._durationTo = 0.55f;
        swing._durationFrom = 0.33f;
        swing._pauseEnd = 0.1f;
        swing._pauseStart = 0.1f;
    };
    auto* swing = MakeBarrier<BarrierSwingTransition>("Gate");
    hm::Transform* t = swing->transform();
    const glm::quat rest = t->LocalRotation();
    float widest = 0, nearest = 180;
    // About ten cycles, then the closest it comes to its rest over one more cycle (its rest pause).
    for (int i = 0; i < static_cast<int>(std::lround(12.2f / kStep)); ++i) {
        Frames(1, kStep);
        const float off = DegreesBetween(t->LocalRotation(), rest);
        widest = std::max(widest, off);
        // The last 1.2 s are longer than one cycle of 1.08 s, so a rest pause falls within them
        // wherever the cycle stands at 11 s.
        if (i * kStep > 11) nearest = std::min(nearest, off);
    }
    // The widest angle covers the whole run, so a swing that went further out in a later cycle
    // would show here too.
    EXPECT_NEAR(widest, 70, 0.05f);
    EXPECT_LT(nearest, 0.05f);
}

// The times are those of the first and last frame in which the wall was seen at that end, so they
// are exact to about a frame.
struct Stay {
    bool left;
    double from, to;  // seconds since the launch
};

// Where the wall rests, each stay from its arrival to its departure.
std::vector<Stay> Stays(BarrierTest& test, BarrierMoveTransition& wall, float seconds) {
    std::vector<Stay> stays;
    // Read before the first frame, so the times count from the wall's launch only if the wall has
    // just been made.
    const double start = hm::Time::TimeSinceStart();
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i) {
        test.Frames(1, kStep);
        const glm::vec3 p = wall.transform()->Position();
        const double now = hm::Time::TimeSinceStart() - start;
        // Stays empty while the wall is between its ends; those frames are skipped and so close
        // the current stay.
        std::optional<bool> at;
        if (glm::distance(p, wall.LeftPosition()) < 1e-4f) at = true;
        if (glm::distance(p, wall.RightPosition()) < 1e-4f) at = false;
        if (!at) continue;
        // Sightings one frame (0.02 s) apart belong together, as the limit is 0.03 s. After a
        // longer gap, or at the other end, a new stay begins.
        if (!stays.empty() && stays.back().left == *at && now - stays.back().to < kStep * 1.5)
            stays.back().to = now;
        else
            stays.push_back({*at, now, now});
    }
    return stays;
}

class SlideTest : public BarrierTest {
protected:
    // The end points are objects of their own and not children of the wall, so they hold still
    // while it moves. Each call makes a new pair. Only the slide to the right is given a curve by
    // name; the other way keeps its default.
    BarrierMoveTransition* MakeWall(bool startOnLeft) {
        hm::GameObject* left = scene().CreateObject("Left");
        left->transform()->SetPosition({-2, 1, 5});
        hm::GameObject* right = scene().CreateObject("Right");
        right->transform()->SetPosition({2, 1, 5});
        configure = [=](BarrierTransition& b) {
            auto& wall = static_cast<BarrierMoveTransition&>(b);
            wall._startOnLeftSide = startOnLeft;
            wall._transitDuration = 2;
            wall._pauseDuration = 0.5f;
            wall._leftPoint = left->transform();
            wall._rightPoint = right->transform();
            wall._easeToRight = "in-out sine";
        };
        return MakeBarrier<BarrierMoveTransition>("Wall");
    }
};

TEST_F(SlideTest, AWallSlidesToOneEndPausesAndSlidesToTheOther) {
    for (bool startOnLeft : {true, false}) {
        SCOPED_TRACE(startOnLeft ? "left first" : "right first");
        BarrierMoveTransition* wall = MakeWall(startOnLeft);
        // At 7.2 s the wall has just arrived for the third time and is still in its pause.
        const std::vector<Stay> stays = Stays(*this, *wall, 7.2f);
        ASSERT_EQ(stays.size(), 3u);
        // Slides of 2 s, pauses of 0.5 s (give or take a frame).
        const double arrive[] = {2, 4.5, 7}, leave[] = {2.5, 5};
        // The first stay is expected at the end that startOnLeft names, after a full slide, and
        // the ends alternate from there. The third stay is cut off by the end of the run, so it
        // has no departure to check.
        for (std::size_t i = 0; i < stays.size(); ++i) {
            EXPECT_EQ(stays[i].left, i % 2 == 0 ? startOnLeft : !startOnLeft) << i;
            EXPECT_NEAR(stays[i].from, arrive[i], 0.05) << i;
            if (i < 2) {
                EXPECT_NEAR(stays[i].to, leave[i], 0.05) << i;
            }
        }
        scene().DestroyImmediate(wall->gameObject());
    }
    EXPECT_EQ(log.Count(hm::LogLevel::Error), 0) << "\"in-out sine\" names a curve";
}

TEST_F(SlideTest, AStoppedWallRestsAtTheEndItReaches) {
    // The first slide lasts until 2 s and the pause until 2.5 s. A wall stopped at 1 s still has
    // to finish its slide to the left end, and one stopped at 2.2 s must not leave it again.
    for (float stopAt : {1.0f, 2.2f}) {  // during the first slide, in the pause after it
        SCOPED_TRACE(stopAt);
        BarrierMoveTransition* wall = MakeWall(true);
        // Launches the wall, so that stopAt counts from the start of the slide.
        Frames(1, kStep);
        Run(stopAt);
        ASSERT_TRUE(hm::InvokeMethod(wall, "Stop"));
        Run(5);
        EXPECT_LT(glm::distance(wall->transform()->Position(), wall->LeftPosition()), 1e-4f);
        scene().DestroyImmediate(wall->gameObject());
    }
}

TEST_F(BarrierTest, AnUnknownEasingNameIsAnErrorNamingTheBarrier) {
    // Only the curve for the way back is wrong, so one error is expected and not one for each
    // direction.
    configure = [](BarrierTransition& b) { static_cast<BarrierSwingTransition&>(b)._easeFrom = "wobbly"; };
    auto* swing = MakeBarrier<BarrierSwingTransition>("North Gate");
    Frames(1, kStep);
    // Must hold before the next line, since back() on an empty log is undefined.
    ASSERT_EQ(log.Count(hm::LogLevel::Error), 1);
    const std::string& text = log.Lines().back().text;
    for (const char* part :
         {"\"North Gate\"", "BarrierSwingTransition", "\"wobbly\"", "_easeFrom", "OutBack"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
    // A bad name costs the barrier its chosen curve but does not keep it from starting.
    EXPECT_TRUE(swing->Launched()) << "the gate swings on with its default curve";
}

}  // namespace worldtest
