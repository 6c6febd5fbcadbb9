#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/TestSupport.h"

namespace hm {

// Holds another component behind a get/set pair, as a component whose setter reacts to the change.
class Follower : public Behaviour {
public:
    Follower* Leader() const { return leader_; }
    void SetLeader(Follower* f) {
        leader_ = f;
        ++sets;
    }
    bool HasLeader() const { return leader_ != nullptr; }
    int sets = 0;
    static void Reflect(TypeBuilder<Follower>& t) {
        t.Base<Behaviour>();
        t.Property("Leader", &Follower::Leader, &Follower::SetLeader)
            .Property("HasLeader", &Follower::HasLeader);
    }

private:
    Follower* leader_ = nullptr;
};

namespace {

TEST(ObjectPropertyTest, AFileSetsAnObjectValuedPropertyOnceEveryObjectExists) {
    Registry::Register<Follower>("Follower");
    test::TempDir content;
    test::SceneFixture fx;
    // The follower comes first: its leader does not exist yet when its fields are read.
    std::ofstream(content.Path() / "follow.json") << R"({"objects": [
      {"name": "Tail", "components": [{"type": "Follower", "Leader": {"ref": "Head"}}]},
      {"name": "Head", "components": [{"type": "Follower", "Leader": null}]}]})";
    Assets::SetContentRoot(content.Path());
    Assets::LoadScene(fx.scene(), "follow.json");
    auto* tail = fx.scene().Find("Tail")->GetComponent<Follower>();
    auto* head = fx.scene().Find("Head")->GetComponent<Follower>();
    EXPECT_EQ(tail->Leader(), head) << "a reference to an object gives its component of the wanted type";
    EXPECT_EQ(head->Leader(), nullptr);
    EXPECT_TRUE(std::get<bool>(Registry::Of(*tail)->Field("HasLeader")->get(TypeInfo::Self(tail))));

    // A read-only property is no setting a file may give.
    std::ofstream(content.Path() / "bad.json") << R"({"objects": [
      {"name": "X", "components": [{"type": "Follower", "HasLeader": true}]}]})";
    Scene other;
    try {
        Assets::LoadScene(other, "bad.json");
        ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("\"HasLeader\" is read-only"), std::string::npos) << e.what();
    }
    Assets::ClearCache();
}

}  // namespace
}  // namespace hm
