#pragma once
#include <string>
#include <string_view>

#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace hm {

// Where a link's object path starts: the linker's own object, or the linker's custom entry point.
enum class EntryPointMode { ThisTransform = 0, CustomEntryPoint = 1 };
HM_ENUM_NAMES(EntryPointMode, {"ThisTransform", EntryPointMode::ThisTransform},
              {"CustomEntryPoint", EntryPointMode::CustomEntryPoint})

// Not None when a link's end is a parameter of an animation controller rather than a member.
enum class AnimatorParameterType { None = 0, Boolean = 1, Integer = 2, Float = 3 };
HM_ENUM_NAMES(AnimatorParameterType, {"None", AnimatorParameterType::None},
              {"Boolean", AnimatorParameterType::Boolean}, {"Integer", AnimatorParameterType::Integer},
              {"Float", AnimatorParameterType::Float})

// Copies one named member (or animation parameter) of one component into another every frame,
// converting the value to the target's kind. Both ends are named in the file by an object path, a
// component type and a member path ("Settings.Distance") or animation-parameter name; they are looked
// up once, by Init, and only read and written afterwards. An end that does not resolve leaves the
// link inactive, which the log says once.
struct ParameterLink {
    std::string name;  // a label only
    std::string SourceObjectPath, TargetObjectPath;
    std::string SourceComponentType, TargetComponentType;
    std::string SourceParameterName, TargetParameterName;
    EntryPointMode SourceEntryPoint = EntryPointMode::ThisTransform;
    EntryPointMode TargetEntryPoint = EntryPointMode::ThisTransform;

    // Looks both ends up again from `thisTransform` or `customEntryPoint`, as each end's mode says.
    void Init(Transform* thisTransform, Transform* customEntryPoint);
    // One copy from the source to the target, when both resolved.
    void Update();
    bool Active() const { return source && target; }

    AnimatorParameterType SourceAnimatorParameterType = AnimatorParameterType::None;
    AnimatorParameterType TargetAnimatorParameterType = AnimatorParameterType::None;

    // Descends `path` from `source`: every name but the last must hold an object or a record, the last
    // one is the member, returned as `field` or `property`. `source` becomes what holds that member
    // (`owner` is the member's owner inside it); on a broken path `source` becomes null and `error`
    // says where it broke off.
    static void GetNestedParameter(Ref<Object>& source, void*& owner, const FieldInfo*& field,
                                   const FieldInfo*& property, std::string_view path, std::string* error);
    // The member's value, or the animation parameter's; empty when there is neither.
    static Value GetValue(void* owner, std::string_view parameterName, const FieldInfo* field,
                          const FieldInfo* property, Animator* animator, AnimatorParameterType type);
    // Writes `value` converted to the member's kind (floats into text with two decimals) or to the
    // animation parameter's; false when it does not convert or there is nothing to write.
    static bool SetValue(void* owner, std::string_view parameterName, const FieldInfo* field,
                         const FieldInfo* property, Animator* animator, AnimatorParameterType type,
                         const Value& value);
    // When `source` is an animator with a float, integer or bool parameter of that name: `animator`
    // and `type` say so. Anything else (a trigger, no such parameter, no animator) leaves `type`.
    static void GetAnimatorParameterType(Object* source, Ref<Animator>& animator, std::string_view name,
                                         AnimatorParameterType& type);

    static void Reflect(TypeBuilder<ParameterLink>& t);

    // Resolved by Init.
    Ref<Object> source, target;
    void* sourceOwner = nullptr;
    void* targetOwner = nullptr;
    const FieldInfo* sourceField = nullptr;
    const FieldInfo* targetField = nullptr;
    const FieldInfo* sourceProperty = nullptr;
    const FieldInfo* targetProperty = nullptr;
    Ref<Animator> sourceAnimator, targetAnimator;

private:
    struct End;
    void Report(const std::string& problem, Transform* where);
    std::string reported_;  // the last problem logged, so a link that stays broken says so once
};

}  // namespace hm
