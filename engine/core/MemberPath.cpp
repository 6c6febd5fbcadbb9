/*
 * Walks a dotted path one name at a time, moving through records and live objects, and keeps where
 * the last member was found. Get and Set later use that place without walking again, so they act
 * on the owner found then, even if a reference on the way has changed since.
 */
#include "engine/core/MemberPath.h"

#include "engine/core/ValueConvert.h"

namespace hm {

MemberPath MemberPath::Resolve(Object* root, std::string_view path) {
    MemberPath out;
    auto fail = [&](std::string why) {
        out.owner_ = nullptr;
        out.holder_ = nullptr;
        out.member_ = nullptr;
        out.error_ = "member path \"" + std::string(path) + "\": " + std::move(why);
        return out;
    };
    if (!root) return fail("there is no object to start from");
    const TypeInfo* type = Registry::Of(*root);
    if (!type) return fail("the object's type is not registered");
    void* self = TypeInfo::Self(root);
    Object* holder = root;
    std::string_view rest = path;
    while (true) {
        const std::size_t dot = rest.find('.');
        const std::string name(rest.substr(0, dot));
        if (name.empty()) return fail("an empty member name");
        const FieldInfo* f = type->Field(name);
        if (!f) return fail(type->name + " has no member \"" + name + "\"");
        // The last name is only located, not read, so the member may hold nothing.
        if (dot == std::string_view::npos) {
            out.owner_ = self;
            out.holder_ = holder;
            out.member_ = f;
            return out;
        }
        rest.remove_prefix(dot + 1);
        // A record moves `self` but not `holder`: in "Camera.Settings.Distance", with Camera an
        // object and Settings a record, the owner is the record and the holder the camera.
        if (f->record) {
            self = f->record(self);
            type = f->recordType();
            if (!self) return fail("\"" + name + "\" holds no record");
            continue;
        }
        Value held = f->get ? f->get(self) : Value();
        auto o = std::get_if<Object*>(&held);
        if (!o) return fail("\"" + name + "\" holds neither a record nor an object");
        if (!*o || !(*o)->Alive()) return fail("\"" + name + "\" holds nothing");
        type = Registry::Of(**o);
        if (!type) return fail("\"" + name + "\" holds an object of an unregistered type");
        self = TypeInfo::Self(*o);
        holder = *o;
    }
}

Value MemberPath::Get() const {
    if (!member_ || !member_->get) return {};
    return member_->get(owner_);
}

bool MemberPath::Set(const Value& v) const {
    if (!member_ || !member_->set || !member_->get) return false;
    // The current value is read just to learn the member's kind, which is why Set also needs a
    // getter.
    auto converted = ConvertValue(v, KindOf(member_->get(owner_)));
    return converted && member_->set(owner_, *converted);
}

}  // namespace hm
