/*
 * Breaks crates through Fracture and checks what FractureManager does with the pieces: their
 * launch, the cap on live ones, their return to the pool and their reuse. The fixture lays the
 * ground, counts the pieces in the crate's chunk file and fetches the scene's manager, so expected
 * numbers follow the asset. Crate() builds a prop, Demolish() breaks it, and OutPieces() reads
 * back the active pieces from the manager's pool. Limits and timings are set on the manager before
 * the first crate breaks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "platform/fracture/Fracture.h"
#include "platform/fracture/FractureManager.h"
#include "platform/fracture/FracturePieces.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/TestRuntime.h"

namespace hm {
namespace {

constexpr const char* kCrate = "models/props/crate_chunks.glb";

class FractureTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.Ground();
        pieces = static_cast<int>(FracturePieces::Load(kCrate)->pieces.size());
        manager = FractureManager::Of(fx.scene());
    }

    // A half-metre crate standing at `at`, as the prop templates make one.
    Fracture* Crate(const glm::vec3& at, Transform* parent = nullptr, const std::string& chunks = kCrate) {
        // The scope stays open until the function returns, so the object gets its components and
        // its chunk file and mass within one build.
        Scene::BuildScope build(fx.scene());
        GameObject* g = fx.scene().CreateObject("Crate", parent);
        g->transform()->SetPosition(at);
        g->AddComponent<Rigidbody>()->SetMass(4);
        g->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.5f));
        auto* f = g->AddComponent<Fracture>();
        f->chunks = chunks;
        f->mass = 4;
        // One counter serves all the crates of a test, so it gives the total of breaks, not those
        // of one prop.
        f->Demolished().Subscribe([this] { ++demolitions; });
        return f;
    }
    // A piece taken back stays a child of the pool but inactive, so the active flag tells those in
    // use from those waiting. The pointers are borrowed from the scene.
    std::vector<GameObject*> OutPieces() const {
        std::vector<GameObject*> out;
        for (const auto& pool : manager->gameObject()->Children())
            if (pool->Name() == FractureManager::kFragmentsPool)
                for (const auto& c : pool->Children())
                    if (c->ActiveSelf()) out.push_back(c.get());
        return out;
    }
    // The list must not be empty, because the sum is divided by its size.
    static float MeanDistance(const std::vector<GameObject*>& chunks, const glm::vec3& from) {
        float sum = 0;
        for (GameObject* c : chunks) sum += glm::distance(c->transform()->Position(), from);
        return sum / static_cast<float>(chunks.size());
    }
    // Counts 60 frames to the second and drops any fraction: 0.3 s is 18 frames.
    void Seconds(float s) { fx.Frames(static_cast<int>(s * 60)); }

    test::TestRuntime runtime;
    test::PhysicsFixture fx{test::PhysicsFixture::Stepping::FrameLoop};
    FractureManager* manager = nullptr;
    int pieces = 0;
    int demolitions = 0;
    LogCapture log;
};

TEST_F(FractureTest, PiecesFlyApartAsRealBodiesAndLandOnTheGround) {
    ASSERT_GE(pieces, 8);
    const glm::vec3 centre{0, 0.25f, 0};
    Fracture* crate = Crate(centre);
    fx.Frames(5);
    crate->Demolish(centre + glm::vec3(-0.25f, 0, 0));  // struck on its -x side
    // The second call must do nothing: the count stays at one and no second set of pieces appears.
    crate->Demolish();
    EXPECT_EQ(demolitions, 1) << "a prop breaks once";
    EXPECT_FALSE(crate->gameObject()->ActiveSelf()) << "the pieces stand in for the prop";

    std::vector<GameObject*> out = OutPieces();
    ASSERT_EQ(static_cast<int>(out.size()), pieces);
    EXPECT_EQ(manager->LiveChunks(), pieces);
    float mass = 0;
    int spinning = 0;
    for (GameObject* c : out) {
        auto* body = c->GetComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->IsKinematic());
        EXPECT_GE(c->GetComponent<MeshCollider>()->Points().size(), 4u);
        EXPECT_NE(c->GetComponent<MeshRenderer>()->mesh, nullptr);
        mass += body->Mass();
        spinning += glm::length(body->AngularVelocity()) > 1 ? 1 : 0;
    }
    EXPECT_NEAR(mass, 4, 1e-3f) << "the prop's mass is shared among its pieces";
    // One piece is allowed to turn slowly; the others must exceed an angular speed of 1.
    EXPECT_GE(spinning, pieces - 1);
    EXPECT_LT(MeanDistance(out, centre), 0.25f) << "they start where the prop stood";

    Seconds(0.3f);
    EXPECT_GT(MeanDistance(out, centre), 0.45f) << "and fly apart";
    // The crate stood at x = 0, so the mean x of the pieces is itself the drift, positive when
    // they move away from the blow on the -x side.
    float driftX = 0;
    for (GameObject* c : out) driftX += c->transform()->Position().x;
    EXPECT_GT(driftX / static_cast<float>(out.size()), 0.1f) << "away from the blow";

    Seconds(2.5f);
    for (GameObject* c : out) {
        const float y = c->transform()->Position().y;
        EXPECT_GT(y, -0.01f) << "a piece fell through the ground";
        EXPECT_LT(y, 0.3f) << "a piece did not come down";
    }
}

TEST_F(FractureTest, TheCapTakesBackTheOldestPiecesFirstAndNothingGrows) {
    // Room for two whole crates and three pieces of a third. With 8 pieces to a crate the cap is
    // 19, so the third crate already forces old pieces back.
    manager->maxChunks = 2 * pieces + 3;
    manager->maxDust = 3;
    std::vector<Fracture*> crates;
    // Crates stand 3 m apart, twice the 1.5 m radius used below, so a piece is never counted for
    // two of them.
    for (int i = 0; i < 8; ++i) crates.push_back(Crate({3.0f * static_cast<float>(i), 0.25f, 0}));
    fx.Frames(2);
    for (Fracture* crate : crates) {
        crate->Demolish();
        fx.Frames(3);
        EXPECT_LE(manager->LiveChunks(), manager->maxChunks);
        // Counts the objects made, not just those in use, so a pool that kept creating objects
        // would fail even with few pieces live.
        EXPECT_LE(manager->ChunkObjects(), manager->maxChunks);
        EXPECT_LE(manager->DustObjects(), manager->maxDust);
    }
    EXPECT_EQ(demolitions, 8);
    EXPECT_EQ(manager->ChunkObjects(), manager->maxChunks);
    const auto near = [&](Fracture* crate) {
        int n = 0;
        for (GameObject* c : OutPieces())
            n += glm::distance(c->transform()->Position(), crate->transform()->Position()) < 1.5f ? 1 : 0;
        return n;
    };
    EXPECT_EQ(near(crates.back()), pieces) << "the newest prop has all its pieces";
    EXPECT_EQ(near(crates[crates.size() - 2]), pieces);
    EXPECT_EQ(near(crates[0]), 0) << "the oldest gave its pieces up first";
}

TEST_F(FractureTest, PiecesAtRestSinkAwayAndTheirObjectsAreUsedAgain) {
    // Shortened so that resting and sinking fit in the wait below: after half a second no piece
    // can have rested its full second, while five more leave time to land, rest and sink.
    manager->restSeconds = 1;
    manager->sinkSeconds = 0.5f;
    Crate({0, 0.25f, 0})->Demolish();
    Seconds(0.5f);
    EXPECT_EQ(manager->LiveChunks(), pieces) << "still moving";
    Seconds(5);
    EXPECT_EQ(manager->LiveChunks(), 0);
    EXPECT_TRUE(OutPieces().empty()) << "every piece is back in the pool";
    EXPECT_EQ(manager->ChunkObjects(), pieces);

    Crate({5, 0.25f, 0})->Demolish();
    EXPECT_EQ(manager->LiveChunks(), pieces);
    EXPECT_EQ(manager->ChunkObjects(), pieces) << "the pool's objects came out again; none were made";
    for (GameObject* c : OutPieces()) {
        // A reused piece must come out as a new one would, moved by physics and able to collide,
        // whatever state it was put away in.
        EXPECT_FALSE(c->GetComponent<Rigidbody>()->IsKinematic());
        EXPECT_TRUE(c->GetComponent<MeshCollider>()->Enabled());
    }
}

TEST_F(FractureTest, PiecesOfAPropWhoseLevelIsGoneGoBackAndThePoolsStay) {
    GameObject* level = fx.scene().CreateObject("Level");
    // The prop belongs to the level but its pieces lie in the manager's pool, so destroying the
    // level does not delete them; the manager has to take them back itself.
    Crate({0, 0.25f, 0}, level->transform())->Demolish();
    ASSERT_EQ(manager->LiveChunks(), pieces);
    fx.scene().Destroy(level);
    fx.Frames(2);
    EXPECT_EQ(manager->LiveChunks(), 0);
    EXPECT_TRUE(OutPieces().empty());
    std::vector<std::string> left;
    // The names are compared as a whole list, so a missing pool, an extra child or another order
    // fails.
    for (const auto& ch : manager->gameObject()->Children()) left.push_back(ch->Name());
    EXPECT_EQ(left, (std::vector<std::string>{"Pool_Fragments", "Pool_Particles"}));
    // The piece objects outlive the level and stay ready for the next prop.
    EXPECT_EQ(manager->ChunkObjects(), pieces);
    EXPECT_EQ(manager->DustObjects(), 1);
}

TEST_F(FractureTest, APropWithoutItsPiecesSaysWhichFileAndStillBreaks) {
    Fracture* crate = Crate({0, 0.25f, 0}, nullptr, "models/props/no_such_chunks.glb");
    bool named = false;
    // The log is read before Demolish, so the missing file must be reported while the crate is
    // being made, not when it breaks.
    for (const auto& line : log.Lines())
        named = named ||
                (line.level == LogLevel::Error && line.text.find("no_such_chunks.glb") != std::string::npos);
    EXPECT_TRUE(named) << "the error names the file";
    crate->Demolish();
    EXPECT_EQ(demolitions, 1);
    EXPECT_FALSE(crate->gameObject()->ActiveSelf());
    EXPECT_EQ(manager->LiveChunks(), 0);
    EXPECT_EQ(manager->DustObjects(), 1) << "it goes up in dust";
}

}  // namespace
}  // namespace hm
