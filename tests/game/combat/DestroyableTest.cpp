// Breakable props from their real templates: what breaks them, and that they break once.
#include "tests/game/combat/CombatFixture.h"

#include "game/combat/Destroyable.h"
#include "platform/fracture/FractureManager.h"
#include "platform/fracture/FracturePieces.h"

namespace combattest {
namespace {

// Fixture that puts the real crate template on a ground and watches it from outside: demolitions
// through the fracture's own event, chunks through the scene's fracture manager, sounds through
// the clip registered here. A test can so compare what the prop says of itself with what really
// happened.
class DestroyableTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        // Ten seconds of silence, 8000 * 10 samples at 8000 a second, so that the sound outlasts
        // the steps a test runs.
        game::SoundItem item;
        item.id = "wood_break";
        item.SetClips(
            {hm::AudioClip::Create("combat/wood_break", std::vector<std::int16_t>(8000 * 10, 0), 1, 8000)});
        sounds->soundItems.push_back(item);
        fx.Ground();
        // Read from the model itself, so the expected number of chunks follows the asset.
        pieces = static_cast<int>(hm::FracturePieces::Load("models/props/crate_chunks.glb")->pieces.size());
    }

    // Returns null if the template carries no Destroyable, so callers check before use. The event
    // is subscribed before the crate's first frame, which lets even a demolition in that frame be
    // counted.
    game::Destroyable* Crate(const glm::vec3& at) {
        hm::GameObject* tmpl = hm::Assets::LoadTemplate("templates/props/crate.json");
        hm::GameObject* crate = scene().Instantiate(*tmpl, at, glm::quat(1, 0, 0, 0));
        auto* d = crate->GetComponent<game::Destroyable>();
        if (d && d->fracture) d->fracture->Demolished().Subscribe([this] { ++demolitions; });
        return d;
    }
    // Zero as long as the scene has no manager object.
    int Out() {
        auto* m = hm::FractureManager::FindManagerObject(fx.scene());
        return m ? m->GetComponent<hm::FractureManager>()->LiveChunks() : 0;
    }

    int pieces = 0;
    // Shared by all crates of a test; the case loop therefore compares differences, not totals.
    int demolitions = 0;
};

// Kinematic stand-ins for what can touch a prop, waiting out of reach until the step they move in.
TEST_F(DestroyableTest, BodiesWeaponsAndHumanTriggersBreakItOnceInTheSameStep) {
    struct Case {
        const char* name;
        bool body, weapon, humanTrigger, otherBox, breaks;
    } cases[] = {
        {"a body part", true, false, false, false, true},
        {"a weapon", false, true, false, false, true},
        {"a body part and a weapon", true, true, false, false, true},
        {"a trigger of a body", false, false, true, false, true},
        {"a body and a weapon and a trigger", true, true, true, false, true},
        {"a box that is no body", false, false, false, true, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Crates stay in the scene after their case, so each new one stands 4 units further along,
        // away from the last one's remains.
        x += 4;
        const glm::vec3 at{x, 0.25f, 0}, away{x, 5, 6};
        game::Destroyable* crate = Crate(at);
        ASSERT_NE(crate, nullptr);
        const auto stand = [&](const char* name, std::string_view tag, bool trigger) {
            hm::GameObject* g = fx.Box(name, away, true, 0.2f);
            g->GetComponent<hm::Rigidbody>()->SetIsKinematic(true);
            g->GetComponent<hm::BoxCollider>()->SetIsTrigger(trigger);
            g->SetTag(std::string(tag));
            return g;
        };
        std::vector<hm::GameObject*> movers;
        if (c.body) movers.push_back(stand("Arm", game::Tags::Human, false));
        if (c.humanTrigger) movers.push_back(stand("Reach", game::Tags::Human, true));
        if (c.otherBox) movers.push_back(stand("Stool", game::Tags::Objects, false));
        if (c.weapon) movers.push_back(MakeWeapon(nullptr, away)->gameObject());
        const int soundsBefore = Played("wood_break"), demolitionsBefore = demolitions;
        // Steps at the far position first: standing 4.75 above and 6 beside the crate must not
        // break it.
        Steps(5);
        ASSERT_FALSE(crate->Demolished());
        // All movers jump before the next step, so their contacts arrive together; three at once
        // must still give one demolition and one sound.
        for (hm::GameObject* g : movers) g->transform()->SetPosition(at + glm::vec3(0.2f, 0, 0));
        Steps(3);
        EXPECT_EQ(crate->Demolished(), c.breaks);
        EXPECT_EQ(demolitions - demolitionsBefore, c.breaks ? 1 : 0);
        EXPECT_EQ(Played("wood_break") - soundsBefore, c.breaks ? 1 : 0);
        EXPECT_EQ(crate->gameObject()->ActiveSelf(), !c.breaks);
        for (hm::GameObject* g : movers) hm::DestroyImmediate(g);
    }
}

TEST_F(DestroyableTest, ASecondDestroyOrRoadActionDoesNothingAndNoCallbackComes) {
    game::Destroyable* crate = Crate({0, 0.25f, 0});
    // Before its first frame: it still hears its own fracture.
    crate->Destroy(nullptr);
    EXPECT_TRUE(crate->Demolished());
    // No step has run since Destroy, so the collider must go off and the chunks come out inside
    // the call.
    EXPECT_FALSE(crate->_collider->Enabled());
    EXPECT_EQ(Out(), pieces);
    EXPECT_EQ(Played("wood_break"), 1);
    bool called = false;
    crate->Destroy([&] { called = true; });
    crate->DoAction([&] { called = true; });
    // Gives a callback that was merely put off the time to arrive.
    Steps(2);
    EXPECT_FALSE(called);
    EXPECT_EQ(demolitions, 1);
    EXPECT_EQ(Played("wood_break"), 1);
    EXPECT_EQ(Out(), pieces);
}

}  // namespace
}  // namespace combattest
