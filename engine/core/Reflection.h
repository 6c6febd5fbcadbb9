#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

// Only the JSON type's name: the library itself is for the code that reads files (JsonCodecs.h).
#include <nlohmann/json_fwd.hpp>

#include "engine/core/BoundArgument.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace hm {

using Json = nlohmann::json;

// What a field reader needs from the loader: deferred references, error reporting, the JSON location.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // `assign` runs once every object of the file exists; it returns false when the object has the
    // wrong type, which the loader reports.
    virtual void Reference(const Json& j, std::string wanted, std::function<bool(Object*)> assign) = 0;
    [[noreturn]] virtual void Fail(const std::string& reason) = 0;
    virtual void Push(std::string segment) = 0;
    virtual void Pop() = 0;

    struct Scope {
        Scope(LoadContext& c, std::string s) : ctx(c) { ctx.Push(std::move(s)); }
        ~Scope() { ctx.Pop(); }
        LoadContext& ctx;
    };
};

// Maps objects of a copied tree to their copies; anything outside the tree maps to itself. The link is
// kept on each source object, which the copy reads anyway, tagged with this copy's stamp: no lookup
// table to fill or search, and nothing to clear afterwards (an older stamp simply does not match).
struct CopyContext {
    // `shareRecords`: records held by std::shared_ptr are shared with the source instead of copied
    // (a template handing its records to the component it configures).
    explicit CopyContext(bool shareRecords = false);
    CopyContext(const CopyContext&) = delete;
    CopyContext& operator=(const CopyContext&) = delete;

    void Map(const Object* from, Object* to) {
        from->copy_ = to;
        from->copyStamp_ = stamp_;
    }
    Object* Find(const Object* o) const { return o && o->copyStamp_ == stamp_ ? o->copy_ : nullptr; }
    Object* Remap(Object* o) const {
        if (!o) return nullptr;
        Object* c = Find(o);
        return c ? c : o;
    }
    // The same, read straight from the reference's handle. A copy has its source's type, so the
    // pointer to T sits at the same offset from the object in both.
    template <class T>
    Ref<T> Remap(const Ref<T>& r) const {
        T* src = r.Get();
        if (!src) return {};
        Object* c = Find(r.Target());
        if (!c) return r;
        T* t;
        if constexpr (std::is_base_of_v<Object, T>) {
            t = static_cast<T*>(c);
        } else {
            const auto offset = reinterpret_cast<const unsigned char*>(src) -
                                reinterpret_cast<const unsigned char*>(r.Target());
            t = reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(c) + offset);
        }
        return Ref<T>(t, ObjectHandle::Of(*c));
    }

    const bool shareRecords;

private:
    std::uint32_t stamp_;
};

// Finds the first component of a game object that `match` accepts (defined with GameObject).
Object* FindComponentOn(Object* gameObject, bool (*match)(Object*));

template <class E>
const std::vector<std::pair<std::string_view, E>>& EnumNames() {
    static const std::vector<std::pair<std::string_view, E>> none;
    return none;
}

#define HM_ENUM_NAMES(E, ...)                                                        \
    template <>                                                                      \
    inline const std::vector<std::pair<std::string_view, E>>& hm::EnumNames<E>() {   \
        static const std::vector<std::pair<std::string_view, E>> names{__VA_ARGS__}; \
        return names;                                                                \
    }

struct TypeInfo;

struct Marker {
    std::string name;
    std::string value;
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    bool isProperty = false;
    std::function<void(void* self, const Json&, LoadContext&)> read;
    std::function<void(void* dst, const void* src, const CopyContext&)> copy;
    std::function<Value(const void* self)> get;         // empty when not a plain value
    std::function<bool(void* self, const Value&)> set;  // false when the value does not fit
    // Fields holding a plain record (in place or shared): the record, which member paths descend into,
    // and its type. Null when the record is absent.
    std::function<void*(void* self)> record;
    const TypeInfo* (*recordType)() = nullptr;
    std::vector<Marker> markers;

    const Marker* FindMarker(std::string_view n) const {
        for (const auto& m : markers)
            if (m.name == n) return &m;
        return nullptr;
    }
};

// The most arguments a scene-bound call carries.
inline constexpr int kMaxBoundArgs = 4;

struct MethodInfo {
    std::string name;
    int arity = 0;
    // Takes the first `arity` values (missing ones read as empty); false when one does not fit.
    std::function<bool(void* self, std::span<const Value> args)> invoke;
};

class Component;

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::uint32_t id = 0;  // dense, in order of first use: an index into per-type tables
    bool isObject = false;
    bool registered = false;                          // creatable by name (Registry::Register)
    std::size_t size = 0;                             // sizeof the type
    std::function<std::unique_ptr<Object>()> create;  // components and data assets
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    int executionOrder = 0;

    const FieldInfo* Field(std::string_view n) const;
    const MethodInfo* Method(std::string_view n) const;
    // The pointer the field and method accessors expect for an object of this type.
    static void* Self(Object* o) { return static_cast<void*>(o); }
    static const void* Self(const Object* o) { return static_cast<const void*>(o); }

    // What an object of exactly this type is: for each type id asked about, the byte offset from the
    // object to that base or interface, or kNotA. The layout of a complete object is fixed, so each
    // answer is learned once (from a dynamic_cast, which also gets multiple inheritance right) and is
    // one array read from then on. Main thread only, like the objects.
    static constexpr std::int32_t kUnknown = INT32_MIN;
    static constexpr std::int32_t kNotA = INT32_MIN + 1;
    std::int32_t CastOffset(std::uint32_t to) const { return to < casts_.size() ? casts_[to] : kUnknown; }
    void LearnCast(std::uint32_t to, std::int32_t offset) const;

private:
    mutable std::vector<std::int32_t> casts_;
};

// `o`, whose exact type is `type`, as the type `to` describes (Registry::Get<T>()), or nullptr.
template <class T>
T* CastTo(Object* o, const TypeInfo& type, const TypeInfo& to) {
    if constexpr (std::is_base_of_v<Object, T>) {
        if (&type == &to) return static_cast<T*>(o);
    }
    std::int32_t offset = type.CastOffset(to.id);
    if (offset == TypeInfo::kUnknown) {
        auto* t = dynamic_cast<T*>(o);
        offset = t ? static_cast<std::int32_t>(reinterpret_cast<const unsigned char*>(t) -
                                               reinterpret_cast<const unsigned char*>(o))
                   : TypeInfo::kNotA;
        type.LearnCast(to.id, offset);
    }
    if (offset == TypeInfo::kNotA) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(o) + offset);
}

template <class T>
class TypeBuilder;

template <class T>
concept Reflected = requires(TypeBuilder<T>& b) {
    T::Reflect(b);
};

class Registry {
public:
    // The type information of T, built on first use from T::Reflect.
    template <class T>
    static const TypeInfo& Get() {
        static TypeInfo* info = Build<T>();
        return *info;
    }

    // Makes T creatable by name (components, data assets).
    template <class T>
    static bool Register(std::string name) {
        const TypeInfo& info = Get<T>();
        const_cast<TypeInfo&>(info).name = std::move(name);
        Add(&info);
        return true;
    }

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Of(const Object& o);
    static std::vector<const TypeInfo*> All();

private:
    template <class T>
    static TypeInfo* Build();
    static void Add(const TypeInfo* info);
    static std::uint32_t NextId();
};

// ---------------------------------------------------------------------------------------------
// Field codecs: how each kind of field reads from JSON, is copied by Instantiate and is accessed
// as a Value.

template <class M, class = void>
struct Codec;

// The JSON side of the codecs, compiled once with the JSON library (Reflection.cpp): each takes a value of
// the kind it names or fails the load with the reason. Declaring a component instantiates the codecs of its
// fields, so they reach the JSON value only through these.
void ReadBool(const Json& j, bool& out, LoadContext& ctx);
void ReadNumber(const Json& j, double& out, LoadContext& ctx);
void ReadString(const Json& j, std::string& out, LoadContext& ctx);
void ReadFloats(const Json& j, float* out, int n, LoadContext& ctx);
void ReadRotation(const Json& j, glm::quat& out, LoadContext& ctx);
// A name `find` knows, or a whole number.
int ReadEnum(const Json& j, bool (*find)(std::string_view name, int& value), LoadContext& ctx);
bool IsNull(const Json& j);
// The length of a list; anything else fails the load.
std::size_t ReadListSize(const Json& j, LoadContext& ctx);
const Json& ListItem(const Json& j, std::size_t i);

template <class M>
struct Codec<M, std::enable_if_t<std::is_arithmetic_v<M>>> {
    static constexpr bool plain = true;
    static void Read(M& m, const Json& j, LoadContext& ctx) {
        if constexpr (std::is_same_v<M, bool>) {
            ReadBool(j, m, ctx);
        } else {
            double d;
            ReadNumber(j, d, ctx);
            if constexpr (std::is_integral_v<M>) {
                if (d != static_cast<double>(static_cast<long long>(d))) ctx.Fail("expected a whole number");
            }
            m = static_cast<M>(d);
        }
    }
    static void Copy(M& d, const M& s, const CopyContext&) { d = s; }
};

template <>
struct Codec<std::string> {
    static constexpr bool plain = true;
    static void Read(std::string& m, const Json& j, LoadContext& ctx) { ReadString(j, m, ctx); }
    static void Copy(std::string& d, const std::string& s, const CopyContext&) { d = s; }
};

template <int N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
    static constexpr bool plain = true;
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(V& m, const Json& j, LoadContext& ctx) { ReadFloats(j, &m[0], N, ctx); }
    static void Copy(V& d, const V& s, const CopyContext&) { d = s; }
};

// Four-number fields are colours (every one is): "#rrggbb", "#rrggbbaa", [r, g, b] (opaque) or
// [r, g, b, a].
void ReadColor(const Json& j, glm::vec4& out, LoadContext& ctx);

template <>
struct Codec<glm::vec4> {
    static constexpr bool plain = true;
    static void Read(glm::vec4& m, const Json& j, LoadContext& ctx) { ReadColor(j, m, ctx); }
    static void Copy(glm::vec4& d, const glm::vec4& s, const CopyContext&) { d = s; }
};

template <>
struct Codec<glm::quat> {
    static constexpr bool plain = true;
    static void Read(glm::quat& m, const Json& j, LoadContext& ctx) { ReadRotation(j, m, ctx); }
    static void Copy(glm::quat& d, const glm::quat& s, const CopyContext&) { d = s; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr bool plain = true;
    static void Read(E& m, const Json& j, LoadContext& ctx) {
        auto find = [](std::string_view name, int& value) {
            for (const auto& [n, v] : EnumNames<E>())
                if (n == name) return value = static_cast<int>(v), true;
            return false;
        };
        m = static_cast<E>(ReadEnum(j, find, ctx));
    }
    static void Copy(E& d, const E& s, const CopyContext&) { d = s; }
};

template <class T>
struct Codec<Ref<T>> {
    static constexpr bool plain = false;
    static void Read(Ref<T>& m, const Json& j, LoadContext& ctx) {
        m = nullptr;
        if (IsNull(j)) return;
        ctx.Reference(j, typeid(T).name(), [&m](Object* o) {
            if (!o) return true;
            if (T* t = dynamic_cast<T*>(o)) return m = t, true;
            if (Object* c = FindComponentOn(o, [](Object* x) { return dynamic_cast<T*>(x) != nullptr; }))
                return m = dynamic_cast<T*>(c), true;
            return false;
        });
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, const CopyContext& ctx) { d = ctx.Remap(s); }
    static Value Get(const Ref<T>& r) { return AsObject(r.Get()); }
    static bool Set(Ref<T>& r, const Value& v) {
        T* p = nullptr;
        if (!ValueTo(v, p)) return false;
        r = p;
        return true;
    }
};

template <class M>
struct Codec<std::vector<M>> {
    static constexpr bool plain = false;
    static void Read(std::vector<M>& m, const Json& j, LoadContext& ctx) {
        const std::size_t n = ReadListSize(j, ctx);
        m.clear();
        m.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            LoadContext::Scope s(ctx, std::to_string(i));
            Codec<M>::Read(m[i], ListItem(j, i), ctx);
        }
    }
    static void Copy(std::vector<M>& d, const std::vector<M>& s, const CopyContext& ctx) {
        d.clear();
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) Codec<M>::Copy(d[i], s[i], ctx);
    }
};

void ReadStructFields(const TypeInfo& info, void* self, const Json& j, LoadContext& ctx);
void CopyStructFields(const TypeInfo& info, void* dst, const void* src, const CopyContext& ctx);

// Plain records with their own Reflect (a weapon entry, a sound item).
template <class S>
struct Codec<S, std::enable_if_t<Reflected<S> && !std::is_base_of_v<Object, S>>> {
    static constexpr bool plain = false;
    static void Read(S& m, const Json& j, LoadContext& ctx) {
        ReadStructFields(Registry::Get<S>(), &m, j, ctx);
    }
    static void Copy(S& d, const S& s, const CopyContext& ctx) {
        CopyStructFields(Registry::Get<S>(), &d, &s, ctx);
    }
};

template <class M>
concept PlainCodec = Codec<M>::plain;

// ---------------------------------------------------------------------------------------------

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = typeid(M).name();
        f.read = [member](void* self, const Json& j, LoadContext& ctx) {
            Codec<M>::Read(Cast(self)->*member, j, ctx);
        };
        f.copy = [member](void* d, const void* s, const CopyContext& ctx) {
            Codec<M>::Copy(Cast(d)->*member, Cast(s)->*member, ctx);
        };
        if constexpr (PlainCodec<M>) {
            f.get = [member](const void* self) { return ToValue(Cast(self)->*member); };
            f.set = [member](void* self, const Value& v) { return ValueTo(v, Cast(self)->*member); };
        } else if constexpr (requires(const M& m, M& w, const Value& v) {
                                 Codec<M>::Get(m);
                                 Codec<M>::Set(w, v);
                             }) {
            f.get = [member](const void* self) { return Codec<M>::Get(Cast(self)->*member); };
            f.set = [member](void* self, const Value& v) { return Codec<M>::Set(Cast(self)->*member, v); };
        }
        if constexpr (Reflected<M> && !std::is_base_of_v<Object, M>) {
            f.record = [member](void* self) -> void* { return &(Cast(self)->*member); };
            f.recordType = [] { return &Registry::Get<M>(); };
        } else if constexpr (IsSharedPtr<M>::value) {
            using R = typename M::element_type;
            if constexpr (Reflected<R> && !std::is_base_of_v<Object, R>) {
                f.record = [member](void* self) -> void* { return (Cast(self)->*member).get(); };
                f.recordType = [] { return &Registry::Get<R>(); };
            }
        }
        Put(std::move(f));
        return *this;
    }

    // A get/set pair; loaded and copied like a field. A property may also hold an object (a pointer to
    // a component or game object): it is then loaded as a reference and copied re-pointed like one.
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        using M = std::decay_t<std::invoke_result_t<G, const T&>>;
        if constexpr (std::is_pointer_v<M>) {
            return ObjectProperty<M>(std::move(name), getter, setter);
        } else {
            // A property is read into a temporary; references resolve later, so they must be fields.
            static_assert(PlainCodec<M>, "properties hold plain values or objects; lists belong in fields");
            FieldInfo f;
            f.name = std::move(name);
            f.typeName = typeid(M).name();
            f.isProperty = true;
            f.read = [setter](void* self, const Json& j, LoadContext& ctx) {
                M m{};
                Codec<M>::Read(m, j, ctx);
                std::invoke(setter, *Cast(self), m);
            };
            f.copy = [getter, setter](void* d, const void* s, const CopyContext&) {
                std::invoke(setter, *Cast(d), std::invoke(getter, *Cast(s)));
            };
            f.get = [getter](const void* self) { return ToValue(std::invoke(getter, *Cast(self))); };
            f.set = [setter](void* self, const Value& v) {
                M m{};
                if (!ValueTo(v, m)) return false;
                std::invoke(setter, *Cast(self), m);
                return true;
            };
            Put(std::move(f));
            return *this;
        }
    }

    // A property that is only read (a state worked out from others): reachable by name, never loaded
    // or copied; a file that sets it is an error.
    template <class G>
    TypeBuilder& Property(std::string name, G getter) {
        using M = std::decay_t<std::invoke_result_t<G, const T&>>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = typeid(M).name();
        f.isProperty = true;
        f.read = [n = f.name](void*, const Json&, LoadContext& ctx) {
            ctx.Fail("\"" + n + "\" is read-only");
        };
        f.copy = [](void*, const void*, const CopyContext&) {};
        f.get = [getter](const void* self) { return ToValue(std::invoke(getter, *Cast(self))); };
        Put(std::move(f));
        return *this;
    }

    // A method that scene-bound events may call, with up to four arguments. A record parameter taken by
    // reference receives the shared record itself, so that what the method changes, later listeners see.
    template <class R, class C, class... A>
    TypeBuilder& Method(std::string name, R (C::*fn)(A...)) {
        return AddMethod<A...>(std::move(name), fn);
    }
    template <class R, class C, class... A>
    TypeBuilder& Method(std::string name, R (C::*fn)(A...) const) {
        return AddMethod<A...>(std::move(name), fn);
    }

    // Metadata for the field declared last (range limits, headers, read-only markers, ...).
    TypeBuilder& Mark(std::string name, std::string value = {}) {
        if (!info_.fields.empty()) info_.fields.back().markers.push_back({std::move(name), std::move(value)});
        return *this;
    }

    TypeBuilder& ExecutionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

    // Takes over the fields and methods of a reflected base class.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& b = Registry::Get<B>();
        for (const auto& f : b.fields) Put(f);
        for (const auto& m : b.methods) PutMethod(m);
        if (info_.executionOrder == 0) info_.executionOrder = b.executionOrder;
        return *this;
    }

private:
    template <class M, class G, class S>
    TypeBuilder& ObjectProperty(std::string name, G getter, S setter) {
        using P = std::remove_cv_t<std::remove_pointer_t<M>>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = typeid(M).name();
        f.isProperty = true;
        // The owner outlives the loader's reference pass, so the setter runs on it once objects exist.
        f.read = [setter](void* self, const Json& j, LoadContext& ctx) {
            T* owner = Cast(self);
            if (IsNull(j)) return void(std::invoke(setter, *owner, static_cast<P*>(nullptr)));
            ctx.Reference(j, typeid(P).name(), [owner, setter](Object* o) {
                P* p = o ? dynamic_cast<P*>(o) : nullptr;
                if (o && !p)
                    if (Object* c =
                            FindComponentOn(o, [](Object* x) { return dynamic_cast<P*>(x) != nullptr; }))
                        p = dynamic_cast<P*>(c);
                if (o && !p) return false;
                std::invoke(setter, *owner, p);
                return true;
            });
        };
        f.copy = [getter, setter](void* d, const void* s, const CopyContext& ctx) {
            Object* o = AsObject(std::invoke(getter, *Cast(s)));
            std::invoke(setter, *Cast(d), o ? dynamic_cast<P*>(ctx.Remap(o)) : static_cast<P*>(nullptr));
        };
        f.get = [getter](const void* self) { return Value(AsObject(std::invoke(getter, *Cast(self)))); };
        f.set = [setter](void* self, const Value& v) {
            P* p = nullptr;
            if (!ValueTo(v, p)) return false;
            std::invoke(setter, *Cast(self), p);
            return true;
        };
        Put(std::move(f));
        return *this;
    }

    static T* Cast(void* p) {
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<T*>(static_cast<Object*>(p));
        else
            return static_cast<T*>(p);
    }
    static const T* Cast(const void* p) {
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<const T*>(static_cast<const Object*>(p));
        else
            return static_cast<const T*>(p);
    }

    template <class... A, class F>
    TypeBuilder& AddMethod(std::string name, F fn) {
        static_assert(sizeof...(A) <= kMaxBoundArgs, "bindable methods take up to four arguments");
        MethodInfo m;
        m.name = std::move(name);
        m.arity = sizeof...(A);
        m.invoke = [fn](void* self, std::span<const Value> args) {
            return Call<A...>(fn, *Cast(self), args, std::index_sequence_for<A...>{});
        };
        PutMethod(std::move(m));
        return *this;
    }

    template <class... A, class F, std::size_t... I>
    static bool Call(const F& fn, T& self, [[maybe_unused]] std::span<const Value> args,
                     std::index_sequence<I...>) {
        [[maybe_unused]] static const Value empty;
        std::tuple<BoundArgument<A>...> held;
        if (!(std::get<I>(held).From(I < args.size() ? args[I] : empty) && ...)) return false;
        std::invoke(fn, self, std::get<I>(held).Get()...);
        return true;
    }

    void Put(FieldInfo f) {
        for (auto& existing : info_.fields)
            if (existing.name == f.name) return void(existing = std::move(f));
        info_.fields.push_back(std::move(f));
    }
    void PutMethod(MethodInfo m) {
        for (auto& existing : info_.methods)
            if (existing.name == m.name && existing.arity == m.arity) return void(existing = std::move(m));
        info_.methods.push_back(std::move(m));
    }

    TypeInfo& info_;
};

template <class T>
TypeInfo* Registry::Build() {
    auto* info = new TypeInfo();
    info->type = typeid(T);
    info->id = NextId();
    info->name = typeid(T).name();
    info->isObject = std::is_base_of_v<Object, T>;
    if constexpr (requires { sizeof(T); }) info->size = sizeof(T);
    if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>) {
        info->create = [] { return std::unique_ptr<Object>(new T()); };
    }
    if constexpr (Reflected<T>) {
        TypeBuilder<T> b(*info);
        T::Reflect(b);
    }
    return info;
}

// ---------------------------------------------------------------------------------------------
// Scene-bound calls: listeners that are data ({"target": ..., "method": "Play", "args": [..]}).

// An argument written in the file. Object arguments are held as refs so that they never dangle.
struct BoundArg {
    Value value;
    Ref<Object> object;
    bool isObject = false;

    BoundArg() = default;
    BoundArg(Value v) : value(std::move(v)) {}
    BoundArg(Object* o) : object(o), isObject(true) {}
    Value Get() const { return isObject ? Value(object.Get()) : value; }
};

struct BoundCall {
    Ref<Object> target;
    std::string method;
    std::vector<BoundArg> args;  // empty: the call receives the raised values
    bool HasArgs() const { return !args.empty(); }
};

class BoundEvent {
public:
    std::vector<BoundCall> calls;

    // Calls every bound method; a call without arguments of its own receives `args`.
    void Invoke(std::span<const Value> args = {}) const;
    // One raised value; an empty one raises none.
    void Invoke(const Value& arg) const {
        if (std::holds_alternative<std::monostate>(arg)) return Invoke();
        Invoke(std::span<const Value>(&arg, 1));
    }
    bool Empty() const { return calls.empty(); }
};

// Calls `method` by name. Of the methods of that name it takes the one with as many parameters as there
// are values, else the one with the most parameters that the values fill, else the one with the fewest
// (its missing arguments read as empty).
bool InvokeMethod(Object* target, std::string_view method, std::span<const Value> args = {});
inline bool InvokeMethod(Object* target, std::string_view method, const Value& arg) {
    if (std::holds_alternative<std::monostate>(arg)) return InvokeMethod(target, method);
    return InvokeMethod(target, method, std::span<const Value>(&arg, 1));
}

template <>
struct Codec<BoundEvent> {
    static constexpr bool plain = false;
    static void Read(BoundEvent& m, const Json& j, LoadContext& ctx);
    static void Copy(BoundEvent& d, const BoundEvent& s, const CopyContext& ctx);
};

}  // namespace hm
