/*
 * Checks conversion between value kinds, reading and writing members through dotted paths, and
 * copying the fields of one component to another. The record and component types declare under
 * which names their members are reachable; a path is resolved from a component, tested for
 * validity, then read or written. Writes go through the same conversions that the value table
 * covers on its own. The fixture makes two components in one scene, and the tests link them to
 * each other or to themselves to show where a path or a copied reference ends up.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/FieldCopy.h"
#include "engine/core/GameObject.h"
#include "engine/core/MemberPath.h"
#include "engine/core/Scene.h"
#include "engine/core/SharedRecordField.h"
#include "engine/core/ValueConvert.h"
#include "tests/support/TestSupport.h"

namespace hm {

struct LensRecord {
    float Distance = 4;
    std::string Label = "lens";
    static void Reflect(TypeBuilder<LensRecord>& t) {
        t.Field("Distance", &LensRecord::Distance).Field("Label", &LensRecord::Label);
    }
};

// Its lens is stored under the name "Rig", so that "Lens" is a name the record lacks.
struct RigRecord {
    LensRecord Lens;
    int Count = 3;
    // Paths use the strings given here, not the C++ member names. The mismatch lets one test reach
    // the lens through "Rig" and another fail on "Lens".
    static void Reflect(TypeBuilder<RigRecord>& t) {
        t.Field("Rig", &RigRecord::Lens).Field("Count", &RigRecord::Count);
    }
};

// A component with members of every kind a path walks through.
class PathHolder : public Behaviour {
public:
    RigRecord Settings;
    // Starts with a record of its own, so a path can pass through it at once; the broken-path test
    // sets it to null first.
    std::shared_ptr<LensRecord> Shared = std::make_shared<LensRecord>();
    Ref<PathHolder> Next;
    std::string Caption;
    float Speed = 0;
    PathHolder* Partner() const { return partner_; }
    void SetPartner(PathHolder* p) { partner_ = p; }
    bool HasPartner() const { return partner_ != nullptr; }
    // "Partner" is given a getter and a setter, "HasPartner" a getter only, which is why writing
    // to the latter returns false. Both are properties, so CopyFields passes them over, while
    // Instantiate still re-points the object that "Partner" holds.
    static void Reflect(TypeBuilder<PathHolder>& t) {
        t.Base<Behaviour>();
        t.Field("Settings", &PathHolder::Settings)
            .Field("Shared", &PathHolder::Shared)
            .Field("Next", &PathHolder::Next)
            .Field("Caption", &PathHolder::Caption)
            .Field("Speed", &PathHolder::Speed)
            .Property("Partner", &PathHolder::Partner, &PathHolder::SetPartner)
            .Property("HasPartner", &PathHolder::HasPartner);
    }

private:
    PathHolder* partner_ = nullptr;
};

namespace {

TEST(ValueConvertTest, NumbersTextAndBooleansConvertAsLinksCarryThem) {
    // An empty expected value means that the conversion has to be refused.
    struct Case {
        Value from;
        ValueKind to;
        std::optional<Value> expected;
    };
    // Rows pick these by index: " 2 " shows that surrounding blanks are accepted, "1.5x" that
    // trailing characters are not, "TRUE" that case is ignored, and "3" that a number in text is
    // no boolean.
    const std::string text[] = {"1.5", " 2 ", "abc", "1.5x", "", "TRUE", "3"};
    // Float to text rounds to two decimals and drops the sign of a zero result, so -0.001 gives
    // "0.00". Float to int sends halves to the even neighbour, 2.5 to 2 and 3.5 to 4, and refuses
    // 1e20 as out of range instead of clamping it.
    for (const Case& c : {
             Case{Value(std::string("1.5")), ValueKind::Float, Value(1.5f)},
             Case{Value(1.5f), ValueKind::Text, Value(std::string("1.50"))},
             Case{Value(-0.001f), ValueKind::Text, Value(std::string("0.00"))},
             Case{Value(2.345f), ValueKind::Text, Value(std::string("2.35"))},
             Case{Value(3), ValueKind::Float, Value(3.0f)},  // an integer parameter read as float
             Case{Value(3), ValueKind::Text, Value(std::string("3"))},
             Case{Value(true), ValueKind::Text, Value(std::string("true"))},
             Case{Value(2.5f), ValueKind::Int, Value(2)},  // halves to even
             Case{Value(3.5f), ValueKind::Int, Value(4)},
             Case{Value(1e20f), ValueKind::Int, std::nullopt},
             Case{Value(0.0f), ValueKind::Bool, Value(false)},
             Case{Value(text[1]), ValueKind::Int, Value(2)},
             Case{Value(text[0]), ValueKind::Int, std::nullopt},
             Case{Value(text[2]), ValueKind::Float, std::nullopt},
             Case{Value(text[3]), ValueKind::Float, std::nullopt},
             Case{Value(text[4]), ValueKind::Float, std::nullopt},
             Case{Value(text[5]), ValueKind::Bool, Value(true)},
             Case{Value(text[6]), ValueKind::Bool, std::nullopt},
             Case{Value(glm::vec3(1)), ValueKind::Float, std::nullopt},
             Case{Value(glm::vec3(1)), ValueKind::Vec3, Value(glm::vec3(1))},
         }) {
        const auto got = ConvertValue(c.from, c.to);
        EXPECT_EQ(got.has_value(), c.expected.has_value())
            << static_cast<int>(c.to) << " from " << c.from.index();
        // Both sides are tested before they are dereferenced, because a mismatch in the check
        // above is not fatal and the loop carries on.
        if (got && c.expected) {
            EXPECT_TRUE(*got == *c.expected) << static_cast<int>(c.to);
        }
    }
}

class MemberPathTest : public ::testing::Test {
protected:
    // The type is registered before the first component is added. Both components begin with an
    // empty Next and no partner, which the broken-path rows depend on.
    void SetUp() override {
        Registry::Register<PathHolder>("PathHolder");
        a = fx.scene().CreateObject("A")->AddComponent<PathHolder>();
        b = fx.scene().CreateObject("B")->AddComponent<PathHolder>();
    }
    test::SceneFixture fx;
    PathHolder* a = nullptr;
    PathHolder* b = nullptr;
};

TEST_F(MemberPathTest, ThreeNamesDescendThroughRecordsObjectsAndObjectProperties) {
    a->Next = b;
    a->SetPartner(b);
    b->Settings.Lens.Distance = 9;
    // The reference leads from a to b, "Settings" and "Rig" step into records held by value, and
    // the last name reads the 9 set above.
    MemberPath viaRef = MemberPath::Resolve(a, "Next.Settings.Rig.Distance");
    ASSERT_TRUE(viaRef.Valid()) << viaRef.Error();
    EXPECT_TRUE(viaRef.Get() == Value(9.0f));
    MemberPath viaProperty = MemberPath::Resolve(a, "Partner.Shared.Label");
    ASSERT_TRUE(viaProperty.Valid()) << viaProperty.Error();
    // The path ends in b, so the write must show up there although it was resolved from a.
    EXPECT_TRUE(viaProperty.Set(Value(2.0f)));
    EXPECT_EQ(b->Shared->Label, "2.00") << "a float written into text has two decimals";
    MemberPath count = MemberPath::Resolve(a, "Settings.Count");
    ASSERT_TRUE(count.Valid());
    EXPECT_TRUE(count.Set(Value(std::string("7"))));
    EXPECT_EQ(a->Settings.Count, 7);
    // Text that is no number fails to convert, and the refused write must leave the earlier 7 in
    // place.
    EXPECT_FALSE(count.Set(Value(std::string("many"))));
    EXPECT_EQ(a->Settings.Count, 7);
    // An integer member read into a float one, as a link carries it.
    MemberPath speed = MemberPath::Resolve(a, "Speed");
    ASSERT_TRUE(speed.Valid());
    EXPECT_TRUE(speed.Set(count.Get()));
    EXPECT_TRUE(speed.Get() == Value(7.0f));
    MemberPath has = MemberPath::Resolve(a, "HasPartner");
    EXPECT_TRUE(has.Get() == Value(true));
    EXPECT_FALSE(has.Set(Value(false))) << "read-only";
}

TEST_F(MemberPathTest, ABrokenPathNamesTheMemberItBrokeAt) {
    struct Case {
        const char* path;
        const char* error;
    };
    // Each row breaks at a different kind of step: an empty reference, a null property, an unknown
    // name, a plain number with names still to follow, and an empty name between two dots. The
    // message must hold both the reason and the whole path.
    for (Case c : {Case{"Next.Settings.Count", "\"Next\" holds nothing"},
                   Case{"Partner.Settings.Count", "\"Partner\" holds nothing"},
                   Case{"Settings.Lens.Distance", "has no member \"Lens\""},
                   Case{"Speed.Settings.Count", "\"Speed\" holds neither a record nor an object"},
                   Case{"Settings..Count", "an empty member name"}}) {
        MemberPath p = MemberPath::Resolve(a, c.path);
        EXPECT_FALSE(p.Valid()) << c.path;
        EXPECT_NE(p.Error().find(c.error), std::string::npos) << p.Error();
        EXPECT_NE(p.Error().find(c.path), std::string::npos) << p.Error();
    }
    // A null shared record needs its own message, distinct from the one for an empty object
    // reference.
    a->Shared = nullptr;
    EXPECT_NE(MemberPath::Resolve(a, "Shared.Distance").Error().find("\"Shared\" holds no record"),
              std::string::npos);
}

TEST_F(MemberPathTest, AFieldCopyCanShareRecordsWhereInstantiateCopiesThem) {
    a->Shared->Distance = 5;
    a->Settings.Count = 8;
    // Pointing a at itself separates the two kinds of copy: CopyFields leaves the reference on a,
    // while Instantiate turns it towards the new component.
    a->Next = a;
    a->Speed = 2;
    // a stays enabled, so b would become enabled if the copy carried properties as well.
    b->SetEnabled(false);
    ASSERT_TRUE(CopyFields(*b, *a, RecordCopy::Share));
    EXPECT_EQ(b->Shared, a->Shared) << "one record for both";
    EXPECT_EQ(b->Settings.Count, 8);
    EXPECT_EQ(b->Next.Get(), a) << "references keep pointing where the template's do";
    EXPECT_FALSE(b->Enabled()) << "properties are not fields";
    // Writing through b and reading through a proves that there is one record; the 6 is also what
    // the two later copies must start with.
    b->Shared->Distance = 6;
    EXPECT_EQ(a->Shared->Distance, 6);

    PathHolder* c = fx.scene().CreateObject("C")->AddComponent<PathHolder>();
    // A deep copy has equal contents in a record of its own, so the pointers differ while the
    // distance is 6 in both.
    ASSERT_TRUE(CopyFields(*c, *a, RecordCopy::Deep));
    EXPECT_NE(c->Shared, a->Shared);
    EXPECT_EQ(c->Shared->Distance, 6);

    a->SetPartner(a);
    auto* copy = fx.scene().Instantiate(*a->gameObject())->GetComponent<PathHolder>();
    EXPECT_EQ(copy->Partner(), copy) << "an object-valued property is re-pointed like a reference";
    EXPECT_NE(copy->Shared, a->Shared) << "Instantiate gives the copy records of its own";
    EXPECT_EQ(copy->Shared->Distance, 6);
    EXPECT_EQ(copy->Next.Get(), copy);

    // The destination is a component and the source a game object, so there is no common set of
    // fields and the call returns false.
    EXPECT_FALSE(CopyFields(*a, *a->gameObject(), RecordCopy::Share)) << "different types";
}

}  // namespace
}  // namespace hm
