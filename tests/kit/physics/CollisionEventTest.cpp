#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "kit/physics/CollisionData.h"
#include "tests/support/TestSupport.h"

namespace hm {

// A sensor stand-in: raises its enter event with a record it keeps, as the kit's sensors do.
class RecordSource : public Behaviour {
public:
    CollisionEvent OnCollisionEnterEvent;
    static void Reflect(TypeBuilder<RecordSource>& t) {
        t.Base<Behaviour>();
        t.Field("OnCollisionEnterEvent", &RecordSource::OnCollisionEnterEvent);
    }
};

// Two kinds of listener: one that changes the record it is given, one that keeps it.
class RecordListener : public Behaviour {
public:
    std::vector<float> seen;
    std::shared_ptr<CollisionData> kept;
    void Halve(CollisionData& d) {
        seen.push_back(d.Distance);
        d.Distance /= 2;
    }
    void Keep(std::shared_ptr<CollisionData> d) {
        seen.push_back(d->Distance);
        kept = std::move(d);
    }
    static void Reflect(TypeBuilder<RecordListener>& t) {
        t.Base<Behaviour>();
        t.Method("Halve", &RecordListener::Halve).Method("Keep", &RecordListener::Keep);
    }
};

namespace {

TEST(CollisionEventTest, OneRecordReachesEveryBoundListenerByReference) {
    Registry::Register<RecordSource>("RecordSource");
    Registry::Register<RecordListener>("RecordListener");
    test::TempDir content;
    test::SceneFixture fx;
    std::ofstream(content.Path() / "records.json") << R"({"objects": [
      {"name": "First", "components": [{"type": "RecordListener"}]},
      {"name": "Second", "components": [{"type": "RecordListener"}]},
      {"name": "Sensor", "components": [{"type": "RecordSource", "OnCollisionEnterEvent": [
        {"target": {"ref": "First", "component": "RecordListener"}, "method": "Halve"},
        {"target": {"ref": "Second", "component": "RecordListener"}, "method": "Keep"}]}]}]})";
    Assets::SetContentRoot(content.Path());
    Assets::LoadScene(fx.scene(), "records.json");
    auto* sensor = fx.scene().Find("Sensor")->GetComponent<RecordSource>();
    auto* first = fx.scene().Find("First")->GetComponent<RecordListener>();
    auto* second = fx.scene().Find("Second")->GetComponent<RecordListener>();

    auto record = std::make_shared<CollisionData>();
    record->Distance = 8;
    float codeSaw = 0;
    sensor->OnCollisionEnterEvent.AddListener(
        [&](const std::shared_ptr<CollisionData>& d) { codeSaw = d->Distance; });
    sensor->OnCollisionEnterEvent.Invoke(record);

    EXPECT_EQ(codeSaw, 8);
    EXPECT_EQ(first->seen, std::vector<float>{8});
    EXPECT_EQ(second->seen, std::vector<float>{4}) << "the first listener's change is seen by the second";
    EXPECT_EQ(second->kept, record) << "the listener holds the sensor's record, not a copy";
    record->Distance = 1;  // the sensor updates it in place while the contact lasts
    EXPECT_EQ(second->kept->Distance, 1);

    // A record of another type, or none, does not fit a listener that takes the record by reference.
    LogCapture log;
    EXPECT_FALSE(InvokeMethod(first, "Halve", Value(SharedRecord{std::make_shared<int>(3), typeid(int)})));
    EXPECT_FALSE(InvokeMethod(first, "Halve"));
    EXPECT_EQ(log.Count("the arguments do not fit RecordListener.Halve"), 2);
    EXPECT_EQ(first->seen.size(), 1u);
    Assets::ClearCache();
}

}  // namespace
}  // namespace hm
