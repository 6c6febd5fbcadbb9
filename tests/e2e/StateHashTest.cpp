// What the program's state digest covers, on a small scene: poses and velocities of active objects in
// tree order, the saved settings and the frame count, and nothing of inactive objects.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/StateHash.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/storage/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

// Builds the small scene: A holds Hidden, First and Second in that order, and B carries a collider
// and a body. Hash() reads the scene afresh at each call, so a test can compare digests before and
// after a change.
class StateHashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings live in a temporary folder, and the two values saved next are part of the
        // digest.
        ASSERT_TRUE(hm::Settings::Open(dir.Path()));
        hm::Settings::SetInt("CurrentAmount", 10);
        hm::Settings::SetString("zz", "last");
        hm::Scene& s = fx.scene();
        a = s.CreateObject("A");
        b = s.CreateObject("B");
        hidden = s.CreateObject("Hidden", a->transform());
        hidden->SetActive(false);
        b->AddComponent<hm::BoxCollider>();
        body = b->AddComponent<hm::Rigidbody>();
        // With gravity the frame run below would leave the body falling, and setting its velocity
        // back to zero would no longer restore the starting digest.
        body->SetUseGravity(false);
        first = s.CreateObject("First", a->transform());
        s.CreateObject("Second", a->transform());
        fx.Frames(1);
    }
    // The settings are static and would outlive the test. They are closed here, before the
    // members, among them the temporary folder, are destroyed.
    void TearDown() override { hm::Settings::Close(); }
    std::uint64_t Hash() { return hm::app::StateHash(fx.scene()); }

    hm::test::TempDir dir;
    hm::test::SceneFixture fx;
    hm::GameObject *a = nullptr, *b = nullptr, *hidden = nullptr, *first = nullptr;
    hm::Rigidbody* body = nullptr;
};

// One starting digest serves as the reference throughout, so whatever a step changes has to be put
// back before the next one.
TEST_F(StateHashTest, CoversPosesVelocitiesSettingsAndFramesOnly) {
    const std::uint64_t start = Hash();
    EXPECT_EQ(Hash(), start) << "reading changes nothing";
    // The leading zeros stay: the number is padded to sixteen hexadecimal digits.
    EXPECT_EQ(hm::app::StateHashLine(0x00ab'cdef'0123'4567ull), "state hash: 00abcdef01234567");

    hidden->transform()->SetPosition({5, 0, 0});
    EXPECT_EQ(Hash(), start) << "inactive objects are not part of the state";

    // Undo must restore the state exactly, since a remainder would make the following entries fail
    // too.
    struct Change {
        const char* name;
        std::function<void()> apply, undo;
    };
    // The pose moves by a millionth, which a digest over rounded values would miss. For the tree
    // order, First moves from index 1 to 2, behind Second, and back; Hidden keeps index 0.
    const std::vector<Change> changes = {
        {"a pose",
         [&] {
             a->transform()->SetPosition({0, 1e-6f, 0});
         },
         [&] { a->transform()->SetPosition({}); }},
        {"a rotation", [&] { a->transform()->SetRotation(glm::angleAxis(0.1f, glm::vec3(0, 1, 0))); },
         [&] { a->transform()->SetRotation(glm::quat(1, 0, 0, 0)); }},
        {"a velocity",
         [&] {
             body->SetVelocity({0, 0, 1});
         },
         [&] { body->SetVelocity({}); }},
        {"a spin",
         [&] {
             body->SetAngularVelocity({1, 0, 0});
         },
         [&] { body->SetAngularVelocity({}); }},
        {"a new saved value", [] { hm::Settings::SetInt("sound", 0); },
         [] { hm::Settings::DeleteKey("sound"); }},
        {"a changed saved value", [] { hm::Settings::SetString("zz", "later"); },
         [] { hm::Settings::SetString("zz", "last"); }},
        {"the tree order", [&] { first->transform()->SetSiblingIndex(2); },
         [&] { first->transform()->SetSiblingIndex(1); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        EXPECT_NE(Hash(), start);
        c.undo();
        EXPECT_EQ(Hash(), start);
    }
    // The body is at rest and the changes are undone, so this frame leaves the poses and settings
    // as they were.
    fx.Frames(1);
    EXPECT_NE(Hash(), start) << "the frame count";
}

}  // namespace
