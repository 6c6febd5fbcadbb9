#pragma once
#include <string>
#include <string_view>

#include "engine/core/Reflection.h"

namespace hm {

// One member reached by a dotted path of member names from an object ("Camera.Settings.Distance"):
// each name but the last is a field or property holding a plain record (in place or shared) or an
// object (a reference field, an object-valued property), which the next name is looked up on.
class MemberPath {
public:
    // Looks the path up once. On failure the result is not Valid() and Error() names the member that
    // broke the path off and why.
    static MemberPath Resolve(Object* root, std::string_view path);

    bool Valid() const { return member_ != nullptr; }
    const std::string& Error() const { return error_; }
    const FieldInfo* Member() const { return member_; }
    // What holds the member: the object or record the last name was found on.
    void* Owner() const { return owner_; }
    // The object the owner is or lies within (a record held in place or shared): while it lives, the
    // owner does.
    Object* Holder() const { return holder_; }

    // The member's value; empty when the path is not valid or the member is not a plain value.
    Value Get() const;
    // Writes `v` converted to the member's own kind (ConvertValue); false when it does not convert
    // or the member cannot be written.
    bool Set(const Value& v) const;

private:
    void* owner_ = nullptr;
    Object* holder_ = nullptr;
    const FieldInfo* member_ = nullptr;
    std::string error_;
};

}  // namespace hm
