/*
 * Keeps the registered types by name and by C++ type, and turns JSON into field values, copies and
 * method calls through the accessors each TypeInfo holds. A load runs from ReadStructFields
 * through a field's `read` to a codec and back to one of the readers here, which either yields a
 * value or leaves through LoadContext::Fail, which never returns. References wait until the file's
 * objects exist, so the memory they will be written to must stay in place until then. Bound events
 * come last in that chain: they are loaded as data, re-pointed when copied, and run by looking up
 * the target's type and choosing a method.
 */
#include "engine/core/Reflection.h"

#include "engine/core/JsonCodecs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace hm {

namespace {
// Both maps point at the same TypeInfo, which Registry::Get builds once and never deletes. The
// transparent std::less<> lets a string_view be looked up without making a string.
struct Tables {
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
};
// Built on first call, so a type registered during static initialisation finds the maps ready.
Tables& tables() {
    static Tables t;
    return t;
}
}  // namespace

const FieldInfo* TypeInfo::Field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Overloads share a name and this returns the first one declared; InvokeMethod scans the list
// itself to choose by arity.
const MethodInfo* TypeInfo::Method(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Const because the offsets are only a cache. Growing fills the gap with kUnknown: learning id 7
// in an empty table makes eight entries, and 0 to 6 still count as never asked.
void TypeInfo::LearnCast(std::uint32_t to, std::int32_t offset) const {
    if (to >= casts_.size()) casts_.resize(to + 1, kUnknown);
    casts_[to] = offset;
}

std::uint32_t Registry::NextId() {
    static std::uint32_t next = 0;  // types are built on the main thread (or during static initialisation)
    return next++;
}

void Registry::Add(const TypeInfo* info) {
    const_cast<TypeInfo*>(info)->registered = true;
    tables().byName[info->name] = info;
    tables().byType[info->type] = info;
}

const TypeInfo* Registry::Find(std::string_view name) {
    auto& t = tables().byName;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

// typeid sees the object's exact dynamic type, so an unregistered class derived from a registered
// one gives nullptr, not its base.
const TypeInfo* Registry::Of(const Object& o) {
    auto& t = tables().byType;
    auto it = t.find(std::type_index(typeid(o)));
    return it == t.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, info] : tables().byName) out.push_back(info);
    return out;
}

CopyContext::CopyContext(bool share) : shareRecords(share) {
    // Stamps only have to differ from those of earlier copies. One comes round again after four billion
    // copies; an object last copied that long ago is not worth clearing every object for.
    static std::uint32_t last = 0;
    // Zero is the stamp objects start with, so the wrap skips it and an object never copied
    // matches no copy.
    if (++last == 0) last = 1;
    stamp_ = last;
}

void ReadBool(const Json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false, got " + std::string(j.type_name()));
    out = j.get<bool>();
}

void ReadString(const Json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a string, got " + std::string(j.type_name()));
    out = j.get<std::string>();
}

// A name goes through `find`; a whole number is taken as the enumerator's value without consulting
// it. 2.0 is refused here, though integer fields accept it.
int ReadEnum(const Json& j, bool (*find)(std::string_view name, int& value), LoadContext& ctx) {
    int value = 0;
    if (j.is_string()) {
        const auto& name = j.get_ref<const std::string&>();
        if (!find(name, value)) ctx.Fail("unknown value \"" + name + "\"");
        return value;
    }
    if (!j.is_number_integer()) ctx.Fail("expected a name or a whole number");
    return j.get<int>();
}

bool IsNull(const Json& j) {
    return j.is_null();
}

std::size_t ReadListSize(const Json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list, got " + std::string(j.type_name()));
    return j.size();
}

// Const indexing checks no bounds, so `i` must be below what ReadListSize returned for the same
// list.
const Json& ListItem(const Json& j, std::size_t i) {
    return j[i];
}

void ReadNumber(const Json& j, double& out, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number, got " + std::string(j.type_name()));
    out = j.get<double>();
}

void ReadFloats(const Json& j, float* out, int n, LoadContext& ctx) {
    if (n == 1 && j.is_number()) return void(out[0] = j.get<float>());
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        ctx.Fail("expected a list of " + std::to_string(n) + " numbers");
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) ctx.Fail("expected a list of " + std::to_string(n) + " numbers");
        out[i] = j[i].get<float>();
    }
}

// The '#' is optional. "#ff8000" gives bytes 255, 128 and 0, so about (1, 0.502, 0) with alpha 1.
void ReadColor(const Json& j, glm::vec4& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        // Checking length and digits first means std::stoi below cannot throw.
        if ((s.size() != 6 && s.size() != 8) ||
            s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            ctx.Fail("expected a colour as \"#rrggbb\" or \"#rrggbbaa\"");
        auto byte = [&](int i) {
            return static_cast<float>(std::stoi(s.substr(i * 2, 2), nullptr, 16)) / 255.0f;
        };
        out = {byte(0), byte(1), byte(2), s.size() == 8 ? byte(3) : 1.0f};
        return;
    }
    if (j.is_array() && j.size() == 3) {
        ReadFloats(j, &out[0], 3, ctx);
        out.a = 1;
        return;
    }
    ReadFloats(j, &out[0], 4, ctx);
}

void ReadRotation(const Json& j, glm::quat& out, LoadContext& ctx) {
    if (j.is_array() && j.size() == 3) {
        glm::vec3 e;
        ReadFloats(j, &e[0], 3, ctx);
        out = EulerToQuat(e);
        return;
    }
    if (j.is_array() && j.size() == 4) {
        // Files put w last while the glm constructor takes it first. Normalising absorbs rounding
        // in hand-written numbers.
        float q[4];
        ReadFloats(j, q, 4, ctx);
        out = glm::normalize(glm::quat(q[3], q[0], q[1], q[2]));
        return;
    }
    ctx.Fail("expected Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]");
}

// Only keys present in the JSON are written; other members keep their values. Keys arrive in the
// JSON object's own sorted order, not the file's or the declaration's, so property setters must
// not rely on either.
void ReadStructFields(const TypeInfo& info, void* self, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object, got " + std::string(j.type_name()));
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        const FieldInfo* f = info.Field(it.key());
        if (!f) ctx.Fail("unknown field \"" + it.key() + "\"");
        f->read(self, it.value(), ctx);
    }
}

void CopyStructFields(const TypeInfo& info, void* dst, const void* src, const CopyContext& ctx) {
    for (const auto& f : info.fields) f.copy(dst, src, ctx);
}

bool InvokeMethod(Object* target, std::string_view method, std::span<const Value> args) {
    if (!target || !target->Alive()) return false;
    const TypeInfo* info = Registry::Of(*target);
    if (!info) {
        Log::Error("bound call \"" + std::string(method) + "\": the target's type is not registered");
        return false;
    }
    const int given = static_cast<int>(args.size());
    // With Play() and Play(a, b), two values pick the second exactly, one value picks Play() and
    // three pick Play(a, b), dropping the last. If only Play(a, b) exists, one value falls to
    // `fewest` and b reads as empty.
    const MethodInfo* exact = nullptr;
    const MethodInfo* filled = nullptr;  // the most parameters the values fill
    const MethodInfo* fewest = nullptr;
    for (const auto& m : info->methods) {
        if (m.name != method) continue;
        if (m.arity == given && !exact) exact = &m;
        if (m.arity < given && (!filled || m.arity > filled->arity)) filled = &m;
        if (!fewest || m.arity < fewest->arity) fewest = &m;
    }
    const MethodInfo* chosen = exact ? exact : filled ? filled : fewest;
    if (!chosen) {
        Log::Error("bound call: " + info->name + " has no method \"" + std::string(method) + "\"");
        return false;
    }
    // Every argument is converted before the method is called, so a false here means it did not
    // run.
    if (!chosen->invoke(TypeInfo::Self(target), args)) {
        Log::Error("bound call: the arguments do not fit " + info->name + "." + std::string(method));
        return false;
    }
    return true;
}

void BoundEvent::Invoke(std::span<const Value> args) const {
    // Copied first: a bound method may change this very event (a button that rebinds itself).
    std::vector<BoundCall> snapshot = calls;
    std::vector<Value> own;
    for (const auto& c : snapshot) {
        // Resolved just before each call, as are object arguments below: an earlier call may have
        // destroyed this target, which is then skipped.
        Object* t = c.target.Get();
        if (!t) continue;
        if (!c.HasArgs()) {
            InvokeMethod(t, c.method, args);
            continue;
        }
        own.clear();
        for (const auto& a : c.args) own.push_back(a.Get());
        InvokeMethod(t, c.method, own);
    }
}

// The callbacks keep references into `calls` and `args`, so the event must not move or be resized
// before references resolve.
void Codec<BoundEvent>::Read(BoundEvent& m, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list of bound calls");
    m.calls.clear();
    m.calls.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, std::to_string(i));
        const Json& c = j[i];
        BoundCall& call = m.calls[i];
        if (!c.is_object() || !c.contains("target") || !c.contains("method") || !c["method"].is_string())
            ctx.Fail("a bound call needs \"target\" and \"method\"");
        call.method = c["method"].get<std::string>();
        {
            // The inner block pops "target" before "args" is pushed, keeping the two as siblings
            // in the reported location.
            LoadContext::Scope t(ctx, "target");
            ctx.Reference(c["target"], "object", [&call](Object* o) {
                call.target = o;
                return true;
            });
        }
        if (!c.contains("args")) continue;
        LoadContext::Scope a(ctx, "args");
        const Json& args = c["args"];
        if (!args.is_array() || args.size() > static_cast<std::size_t>(kMaxBoundArgs))
            ctx.Fail("bound calls take up to " + std::to_string(kMaxBoundArgs) + " arguments");
        call.args.resize(args.size());
        for (std::size_t k = 0; k < args.size(); ++k) {
            LoadContext::Scope n(ctx, std::to_string(k));
            // The integer test precedes the general number test because integers pass both: 3
            // stays an int, 3.0 becomes a float. Null and nested lists fail.
            const Json& v = args[k];
            BoundArg& arg = call.args[k];
            if (v.is_boolean())
                arg.value = v.get<bool>();
            else if (v.is_number_integer())
                arg.value = v.get<int>();
            else if (v.is_number())
                arg.value = v.get<float>();
            else if (v.is_string())
                arg.value = v.get<std::string>();
            else if (v.is_object()) {
                arg.isObject = true;
                // The call list is sized once above, so `arg` stays where it is until references resolve.
                ctx.Reference(v, "object", [&arg](Object* o) {
                    arg.object = o;
                    return true;
                });
            } else {
                ctx.Fail("unsupported argument");
            }
        }
    }
}

// Takes everything over, then re-points objects: those in the copied tree become their
// counterparts, those outside stay, and destroyed ones become empty. Counterparts must already be
// entered with CopyContext::Map.
void Codec<BoundEvent>::Copy(BoundEvent& d, const BoundEvent& s, const CopyContext& ctx) {
    d.calls = s.calls;
    for (auto& c : d.calls) {
        c.target = ctx.Remap(c.target);
        for (auto& a : c.args) a.object = ctx.Remap(a.object);
    }
}

}  // namespace hm
