/*
 * Resolves both ends of a link and then carries a value across on each update. Init works in
 * stages: it finds the component by object path and type, tests whether that is an animator with
 * the named parameter, and otherwise descends the member path. Update relies on what Init stored,
 * so it has no effect until Init has run. An end that fails a stage has a null object, and a null
 * object at either end keeps the link inactive.
 */
#include "kit/objects/ParameterLink.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MemberPath.h"
#include "engine/core/ValueConvert.h"

namespace hm {

namespace {

// The component of exactly the named type on the object the path finds from `start`.
Object* FindEnd(Transform* start, const std::string& path, const std::string& typeName,
                std::string& problem) {
    Transform* t = Transform::FindByPath(start, path);
    if (!t) {
        problem = "object path \"" + path + "\" finds no object";
        return nullptr;
    }
    // An unknown type name gives null, which matches nothing below and is reported like a missing
    // component.
    const TypeInfo* want = Registry::Find(typeName);
    // The type must be identical, so a component of a derived class is not found by its base's
    // name. The first match in component order wins.
    for (const auto& c : t->gameObject()->Components())
        if (want && Registry::Of(*c) == want) return c.get();
    problem = "\"" + t->gameObject()->Name() + "\" has no component " + typeName;
    return nullptr;
}

// Gives the kind to ask ConvertValue for, so that the std::get calls in SetValue find the
// alternative they expect.
ValueKind KindOf(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Boolean:
            return ValueKind::Bool;
        case AnimatorParameterType::Integer:
            return ValueKind::Int;
        case AnimatorParameterType::Float:
            return ValueKind::Float;
        case AnimatorParameterType::None:
            break;
    }
    return ValueKind::None;
}

}  // namespace

// One end of the link as Init resolves it.
struct ParameterLink::End {
    const char* side;
    EntryPointMode mode;
    // From here on the members refer to the link's own fields: what Init assigns through an End is
    // stored in the link itself.
    const std::string& objectPath;
    const std::string& componentType;
    const std::string& parameterName;
    Ref<Object>& object;
    void*& owner;
    const FieldInfo*& field;
    const FieldInfo*& property;
    Ref<Animator>& animator;
    AnimatorParameterType& type;
};

void ParameterLink::Init(Transform* thisTransform, Transform* customEntryPoint) {
    End ends[2] = {
        {"source", SourceEntryPoint, SourceObjectPath, SourceComponentType, SourceParameterName, source,
         sourceOwner, sourceField, sourceProperty, sourceAnimator, SourceAnimatorParameterType},
        {"target", TargetEntryPoint, TargetObjectPath, TargetComponentType, TargetParameterName, target,
         targetOwner, targetField, targetProperty, targetAnimator, TargetAnimatorParameterType},
    };
    std::string problem;
    for (End& e : ends) {
        // Everything is cleared first because the later stages write only what they find; a failed
        // lookup would otherwise leave pointers from an earlier Init.
        e.object = nullptr;
        e.owner = nullptr;
        e.field = e.property = nullptr;
        e.animator = nullptr;
        // Looked up afresh: after a move the end may be another object's, animator or not.
        e.type = AnimatorParameterType::None;
        Transform* start = e.mode == EntryPointMode::CustomEntryPoint ? customEntryPoint : thisTransform;
        std::string why;
        if (!start)
            why = "has no custom entry point to start from";
        else
            e.object = FindEnd(start, e.objectPath, e.componentType, why);
        // Only the first problem found is kept, the source's before the target's within one pass.
        if (!e.object && problem.empty()) problem = std::string(e.side) + " " + why;
    }
    // Both ends are examined as animation parameters before either is taken as a member path.
    for (End& e : ends) GetAnimatorParameterType(e.object.Get(), e.animator, e.parameterName, e.type);
    for (End& e : ends) {
        // A missing object already has its problem noted, and an animation parameter is reached
        // through the animator by name, so neither needs a member path.
        if (!e.object || e.type != AnimatorParameterType::None) continue;
        std::string why;
        GetNestedParameter(e.object, e.owner, e.field, e.property, e.parameterName, &why);
        if (!e.object && problem.empty()) problem = std::string(e.side) + " " + why;
    }
    // Forgetting the last message on success lets the same problem be logged again if the link
    // breaks later.
    if (problem.empty())
        reported_.clear();
    else
        Report(problem, thisTransform);
}

void ParameterLink::Report(const std::string& problem, Transform* where) {
    // Only the latest message is compared: problem A, then B, then A again makes three log
    // entries.
    if (problem == reported_) return;
    reported_ = problem;
    const std::string holder = where ? " on \"" + where->gameObject()->Name() + "\"" : "";
    Log::Warning("ParameterLink \"" + name + "\"" + holder + " stays inactive: " + problem);
}

void ParameterLink::Update() {
    if (!source || !target) return;
    const Value v = GetValue(sourceOwner, SourceParameterName, sourceField, sourceProperty,
                             sourceAnimator.Get(), SourceAnimatorParameterType);
    // An empty value means there was nothing to read; the target then keeps what it has.
    if (std::holds_alternative<std::monostate>(v)) return;
    SetValue(targetOwner, TargetParameterName, targetField, targetProperty, targetAnimator.Get(),
             TargetAnimatorParameterType, v);
}

void ParameterLink::GetNestedParameter(Ref<Object>& source, void*& owner, const FieldInfo*& field,
                                       const FieldInfo*& property, std::string_view path,
                                       std::string* error) {
    if (!source) return;
    const MemberPath member = MemberPath::Resolve(source.Get(), path);
    if (!member.Valid()) {
        source = nullptr;
        owner = nullptr;
        if (error) *error = member.Error();
        return;
    }
    // When the path leads through another object, source moves on to that object. Update's null
    // test then concerns the object that owner belongs to, not the component where the path began.
    source = member.Holder();
    owner = member.Owner();
    // Exactly one of the two is set, so readers can choose with a plain "field, else property".
    field = member.Member()->isProperty ? nullptr : member.Member();
    property = member.Member()->isProperty ? member.Member() : nullptr;
}

Value ParameterLink::GetValue(void* owner, std::string_view parameterName, const FieldInfo* field,
                              const FieldInfo* property, Animator* animator, AnimatorParameterType type) {
    // The type alone picks the route: anything but None reads the animator by name and ignores
    // owner, field and property.
    switch (type) {
        case AnimatorParameterType::Boolean:
            return animator ? Value(animator->GetBool(parameterName)) : Value();
        case AnimatorParameterType::Integer:
            return animator ? Value(animator->GetInteger(parameterName)) : Value();
        case AnimatorParameterType::Float:
            return animator ? Value(animator->GetFloat(parameterName)) : Value();
        case AnimatorParameterType::None:
            break;
    }
    const FieldInfo* m = field ? field : property;
    if (!m || !m->get || !owner) return {};
    return m->get(owner);
}

bool ParameterLink::SetValue(void* owner, std::string_view parameterName, const FieldInfo* field,
                             const FieldInfo* property, Animator* animator, AnimatorParameterType type,
                             const Value& value) {
    if (type != AnimatorParameterType::None) {
        if (!animator) return false;
        // Converted before any setter is called, so a value that does not fit leaves the parameter
        // untouched.
        const auto v = ConvertValue(value, KindOf(type));
        if (!v) return false;
        if (type == AnimatorParameterType::Boolean) animator->SetBool(parameterName, std::get<bool>(*v));
        if (type == AnimatorParameterType::Integer) animator->SetInteger(parameterName, std::get<int>(*v));
        if (type == AnimatorParameterType::Float) animator->SetFloat(parameterName, std::get<float>(*v));
        return true;
    }
    const FieldInfo* m = field ? field : property;
    // A getter is needed even for writing, because the target's kind is read from its present
    // value: a member now holding an int has the incoming value converted to int.
    if (!m || !m->get || !m->set || !owner) return false;
    // The member's declared kind is the kind of what it holds; a float becomes text with two decimals.
    const auto v = ConvertValue(value, KindOf(m->get(owner)));
    // False when the conversion fails, and also when the member's own setter reports failure.
    return v && m->set(owner, *v);
}

void ParameterLink::GetAnimatorParameterType(Object* source, Ref<Animator>& animator, std::string_view name,
                                             AnimatorParameterType& type) {
    // A null source casts to null, so Init can pass an unresolved end without testing it.
    auto* a = dynamic_cast<Animator*>(source);
    if (!a) return;
    // Stored before the parameter is looked for, so an end may have an animator while its type
    // stays None. It is then treated as a member path, for instance to a property of the animator
    // component.
    animator = a;
    const AnimatorController* controller = a->Controller();
    if (!controller) return;
    for (const AnimatorParameter& p : controller->Parameters()) {
        if (p.name != name) continue;
        if (p.type == ParameterType::Float) type = AnimatorParameterType::Float;
        if (p.type == ParameterType::Int) type = AnimatorParameterType::Integer;
        if (p.type == ParameterType::Bool) type = AnimatorParameterType::Boolean;
        // The first parameter with the name ends the search, whether or not its type was one of
        // the three.
        return;
    }
}

// Only the authored names, paths and modes are registered; the resolved pointers are left out, as
// Init works them out again.
void ParameterLink::Reflect(TypeBuilder<ParameterLink>& t) {
    t.Field("name", &ParameterLink::name);
    t.Field("SourceObjectPath", &ParameterLink::SourceObjectPath);
    t.Field("SourceComponentType", &ParameterLink::SourceComponentType);
    t.Field("SourceParameterName", &ParameterLink::SourceParameterName);
    t.Field("SourceEntryPoint", &ParameterLink::SourceEntryPoint);
    t.Field("TargetObjectPath", &ParameterLink::TargetObjectPath);
    t.Field("TargetComponentType", &ParameterLink::TargetComponentType);
    t.Field("TargetParameterName", &ParameterLink::TargetParameterName);
    t.Field("TargetEntryPoint", &ParameterLink::TargetEntryPoint);
}

}  // namespace hm
