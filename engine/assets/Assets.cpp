/*
 * Turns content paths into live objects: each path is confined to the content root, its JSON read,
 * and its objects or data record built through the reflection registry. Templates and data assets
 * are cached by resolved file, while a scene is built afresh into the caller's Scene on each load.
 * A FileLoader handles one file in two passes, first building everything and queuing the
 * references it meets, then resolving that queue once the targets exist. Resolving can load
 * further files, so loads nest, and the cache's loading stack and built map tell a permitted
 * back-reference from a cycle. Failures surface as AssetError, after the objects a failed template
 * or scene had built are destroyed.
 */
#include "engine/assets/Assets.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "engine/assets/ContentJson.h"
#include "engine/assets/ContentPath.h"
#include "engine/core/JsonCodecs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace hm {

namespace fs = std::filesystem;

// The loader is the only writer of a data asset's path.
struct DataAssetAccess {
    static void SetPath(DataAsset& asset, std::string path) { asset.assetPath_ = std::move(path); }
};

namespace {

// Everything the cache holds. Templates live in a scene of their own that never runs hooks.
struct Cache {
    // Empty until SetContentRoot runs; TryResolve refuses every path while it is.
    fs::path root;
    // Optional second root. Empty means there is no fallback for files missing from the content.
    fs::path generatedRoot;
    // Declared ahead of the maps below, so it is destroyed after them and the template handles go
    // before the scene holding their objects. ClearCache keeps the same order.
    std::unique_ptr<Scene> templateScene;
    // Handles rather than plain pointers: an entry whose object has been destroyed yields null,
    // and LoadTemplateAt then drops it and reads the file again.
    std::unordered_map<std::string, Ref<GameObject>> templates;  // by resolved file
    // Owns the records. The raw pointers handed out by LoadData and by references stay valid until
    // ClearCache.
    std::unordered_map<std::string, std::unique_ptr<DataAsset>> data;
    // Files being loaded, outermost first (shown in cycle errors), and those whose objects are all
    // built so that their references may point back at them.
    std::vector<std::pair<std::string, std::string>> loading;  // resolved key, display path
    // An entry lives only as long as its LoadingGuard; afterwards the templates and data maps
    // answer for the file. Scenes are never entered here, so a reference from elsewhere to a scene
    // still loading is reported as a cycle.
    std::unordered_map<std::string, Object*> built;

    // Created on first use, so ClearCache can simply reset the pointer and the next template load
    // starts a new scene.
    Scene& Templates() {
        if (!templateScene) templateScene = std::make_unique<Scene>("templates", false);
        return *templateScene;
    }
};

// The state belongs to the current Runtime, not to a static, so the roots and caches seen here
// follow whichever runtime is current. The file readers further down are the exception.
Cache& cache() {
    return Runtime::Current().Part<Cache>();
}

// Normalizes by text alone, without touching the disk: "props/../ui/menu.json" becomes
// "ui/menu.json". The result is for messages and for a data asset's stored path; cache lookups use
// the resolved key instead.
std::string Display(std::string_view path) {
    return fs::path(path).lexically_normal().generic_string();
}

// JSON pointer escaping, needed because override keys are themselves paths. Going character by
// character keeps an inserted "~" from being escaped again: "a/b~c" gives "a~1b~0c".
std::string EscapePointer(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

// A readable name for what a reference field holds ("AssetProbe" rather than a mangled name).
std::string Pretty(const std::string& wanted) {
    // A nonzero status means the name could not be demangled, and the text is then used as it
    // came. The buffer comes from malloc, hence std::free, which also accepts null.
    int status = 0;
    char* d = abi::__cxa_demangle(wanted.c_str(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : wanted;
    std::free(d);
    // Erases each occurrence, not just a leading one, so namespaces inside template arguments
    // vanish too.
    for (std::string ns : {"hm::", "(anonymous namespace)::"}) {
        for (auto pos = out.find(ns); pos != std::string::npos; pos = out.find(ns)) out.erase(pos, ns.size());
    }
    return out;
}

// Wording for error messages. Game objects are tested first so that they appear under their own
// name, while other objects appear under their registered type.
std::string Describe(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return "object \"" + go->Name() + "\"";
    if (const TypeInfo* t = Registry::Of(*o)) return "a " + t->name;
    return "an unregistered object";
}

// A key a file gives an object itself rather than one of its components: the reflected fields and
// properties of GameObject, then those of its Transform, in the order they are registered.
struct ObjectKey {
    // Points into the registry's own field list, so the GameObject and Transform registrations
    // must stay in place once ObjectKeys has run.
    const FieldInfo* field;
    bool onTransform;
    bool last;  // applied once the object's components and children are built
};

// Built once, on first use, and kept for the life of the process. Fields registered on GameObject
// or Transform after that would not be accepted as object keys.
const std::vector<ObjectKey>& ObjectKeys() {
    static const std::vector<ObjectKey> keys = [] {
        std::vector<ObjectKey> out;
        auto add = [&out](const TypeInfo& type, bool onTransform) {
            for (const FieldInfo& f : type.fields)
                out.push_back({&f, onTransform, f.FindMarker("appliedLast") != nullptr});
        };
        add(Registry::Get<GameObject>(), false);
        add(Registry::Get<Transform>(), true);
        return out;
    }();
    return keys;
}

bool IsObjectKey(std::string_view key) {
    const auto& keys = ObjectKeys();
    return std::any_of(keys.begin(), keys.end(), [key](const ObjectKey& k) { return k.field->name == key; });
}

// Whole numbers as integers ("layer 40"), anything else as JSON writes it.
std::string Number(double d) {
    // The size limit keeps the cast within the range of long long. 40.0 prints as "40", while 0.5
    // and 1e20 go through the JSON writer.
    if (d == std::trunc(d) && std::abs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    return Json(d).dump();
}

// Resolves without throwing, so that a caller can report the fault at its own place in its own file.
bool TryResolve(std::string_view relativePath, fs::path& out, std::string& reason) {
    // Returns true even when the file exists under neither root: `out` is then the content path,
    // and opening it is left to the caller. Only an unset root or a path that ConfinePath rejects
    // gives false with a reason.
    const fs::path& root = cache().root;
    if (root.empty()) return reason = "no content root is set", false;
    fs::path full;
    if (!ConfinePath(root, relativePath, full, reason)) return false;
    // Files the build generates (models, sounds) stand in for authored ones the content does not have.
    std::error_code ec;
    const fs::path& generated = cache().generatedRoot;
    fs::path alt;
    std::string unused;
    // The authored file wins whenever it exists. The same relative path is confined to the
    // generated root separately, and a refusal there is ignored because the content path remains
    // as the answer. The error_code overload keeps a failing disk query from throwing.
    if (!fs::exists(full, ec) && !generated.empty() && ConfinePath(generated, relativePath, alt, unused) &&
        fs::exists(alt, ec))
        full = alt;
    out = full;
    return true;
}

// Pops the loading stack however the load ends.
struct LoadingGuard {
    // key_ is copied in the initializer, before the body moves `key` onto the stack. The
    // destructor needs its own copy to erase the built entry.
    explicit LoadingGuard(std::string key, std::string display) : key_(key) {
        cache().loading.emplace_back(std::move(key), std::move(display));
    }
    // Loads nest strictly, so the last entry is this guard's own. Dropping the built entry matters
    // most after a failure, when it would otherwise point at a destroyed object.
    ~LoadingGuard() {
        cache().loading.pop_back();
        cache().built.erase(key_);
    }
    std::string key_;
};

// Decides how paths inside the file are read: from the single root for a template, by top-level
// name for a scene, and not at all for a data asset, which must name another file.
enum class FileKind { Scene, Template, Data };

// Declared early because loading is mutually recursive: FileLoader calls these two for nested
// templates and asset references, and they create further FileLoaders.
Object* LoadAnyAsset(const std::string& key, const std::string& display);
GameObject* LoadTemplateAt(const std::string& key, const std::string& display, const Json* parsed);

// Reads one file: builds its objects or record, collects references, and resolves them once
// everything of the file exists.
class FileLoader final : public LoadContext {
public:
    FileLoader(std::string display, std::string key, FileKind kind, Scene* target)
        : display_(std::move(display)), key_(std::move(key)), kind_(kind), target_(target) {}

    // Checks only the shape of the reference, so a malformed one fails where it is written. The
    // lookup waits for ResolveReferences, since the target may stand later in the same file.
    // `assign` is kept until then and must remain callable for as long as this loader runs.
    void Reference(const Json& j, std::string wanted, std::function<bool(Object*)> assign) override {
        if (!j.is_object())
            Fail("expected a reference {\"ref\": ...} or {\"asset\": ...}, got " +
                 std::string(j.type_name()));
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::Scope s(*this, it.key());
            if (it.key() != "ref" && it.key() != "asset" && it.key() != "component")
                Fail("unknown key \"" + it.key() + "\" in a reference");
            if (!it.value().is_string())
                Fail("expected a string, got " + std::string(it.value().type_name()));
        }
        if (!j.contains("ref") && !j.contains("asset")) Fail("a reference needs \"ref\" or \"asset\"");
        if (kind_ == FileKind::Data && !j.contains("asset"))
            Fail("a data asset holds no objects to refer to; name another file with \"asset\"");
        // The location is copied because the enclosing scopes will have popped their segments by
        // the time the reference is resolved.
        pending_.push_back({j, segments_, std::move(wanted), std::move(assign)});
    }

    [[noreturn]] void Fail(const std::string& reason) override {
        throw AssetError(display_, Location(), reason);
    }
    void Push(std::string segment) override { segments_.push_back(std::move(segment)); }
    void Pop() override { segments_.pop_back(); }

    // Joins the open segments into a JSON pointer, such as /objects/0/components/1. With no
    // segments it is empty, which stands for the file as a whole.
    std::string Location() const {
        std::string out;
        for (const auto& s : segments_) out += "/" + EscapePointer(s);
        return out;
    }

    // Top-level objects built so far, for cleanup and for references inside the file.
    std::vector<GameObject*> roots;

    // The objects of `j`'s "children" list, built under `go` in their order.
    void BuildChildren(const Json& j, GameObject* go) {
        if (!j.contains("children")) return;
        LoadContext::Scope s(*this, "children");
        const Json& list = j["children"];
        if (!list.is_array()) Fail("expected a list of objects, got " + std::string(list.type_name()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope c(*this, std::to_string(i));
            BuildObject(list[i], go);
        }
    }

    // Builds depth first: the object, its early keys, components, children, and finally the keys
    // marked "appliedLast". References met along the way are only queued, so the result is
    // incomplete until ResolveReferences has run.
    GameObject* BuildObject(const Json& j, GameObject* parent) {
        if (!j.is_object()) Fail("expected an object, got " + std::string(j.type_name()));
        // Comes before CheckKeys because an instance accepts different structural keys from a
        // plain object.
        if (j.contains("template")) return BuildInstance(j, parent);
        CheckKeys(j, {"components", "children"});
        GameObject* go = target_->CreateObject("GameObject", parent ? parent->transform() : nullptr);
        // Recorded straight after creation, so that a failure in any later step still lets
        // DestroyAll find the half-built object. Children are not recorded, as they hang below
        // their root.
        if (!parent) roots.push_back(go);
        ApplyObjectKeys(j, go, false);
        if (j.contains("components")) {
            LoadContext::Scope s(*this, "components");
            const Json& list = j["components"];
            if (!list.is_array()) Fail("expected a list of components, got " + std::string(list.type_name()));
            for (std::size_t i = 0; i < list.size(); ++i) {
                LoadContext::Scope c(*this, std::to_string(i));
                AddComponent(list[i], go);
            }
        }
        BuildChildren(j, go);
        ApplyObjectKeys(j, go, true);
        return go;
    }

    // Every key but "type" of a component or a data asset is one of its type's fields.
    void ReadFields(const Json& j, Object* self, const TypeInfo& type) {
        // Fields the file leaves out are not touched: a new component keeps its defaults, and an
        // overridden one keeps what the template gave it.
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type") continue;
            LoadContext::Scope s(*this, it.key());
            const FieldInfo* f = type.Field(it.key());
            if (!f) Fail("unknown field \"" + it.key() + "\" of " + type.name);
            ReadField(*f, TypeInfo::Self(self), it.value());
        }
    }

    void ResolveReferences() {
        // An asset reference may load another file, which never adds to this list.
        for (auto& p : pending_) {
            // Puts the reference's recorded place back for the duration of its resolution, so that
            // errors point at the field that holds it.
            std::vector<std::string> saved = std::exchange(segments_, p.where);
            Object* target = ResolveTarget(p.json);
            // Only a picture-like file that could not be read (and said so) gives nothing; the
            // reference stays empty, as a missing texture draws a stand-in rather than failing the scene.
            if (!target) {
                segments_ = std::move(saved);
                continue;
            }
            // The setter returns false when the target is of the wrong type. This is the first
            // moment that can be checked, since the target was unknown when the field was read.
            if (!p.assign(target))
                Fail("reference to " + Describe(target) + " does not fit: expected " + Pretty(p.wanted));
            segments_ = std::move(saved);
        }
        pending_.clear();
    }

    // Checks a path named inside this file and turns it into the key and display name of the cache.
    void ResolvePath(const std::string& path, std::string& key, std::string& display) {
        // A refused path is reported at the current location in this file, which is why this uses
        // TryResolve and not the throwing Assets::Resolve.
        fs::path full;
        std::string reason;
        if (!TryResolve(path, full, reason)) Fail(reason);
        key = full.string();
        display = Display(path);
    }

private:
    struct Pending {
        Json json;
        std::vector<std::string> where;
        std::string wanted;
        std::function<bool(Object*)> assign;
    };

    // Keys of an object: its own reflected keys and the structural ones of where it stands.
    void CheckKeys(const Json& j, std::initializer_list<std::string_view> structural) {
        // Runs before anything is applied, so a misspelled key fails instead of being ignored. The
        // scope makes the location end at the offending key.
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (IsObjectKey(it.key()) ||
                std::find(structural.begin(), structural.end(), it.key()) != structural.end())
                continue;
            LoadContext::Scope s(*this, it.key());
            Fail("unknown key \"" + it.key() + "\"");
        }
    }

    // One field's value, with the loader's markers: "uniform" lets one number stand for every component
    // of a vector, "within" ("lo hi") refuses values outside those limits instead of letting the setter
    // quietly ignore them.
    void ReadField(const FieldInfo& f, void* self, const Json& v) {
        // The marker's value is the number of components: with "3", the number 2 is read as [2, 2,
        // 2]. A value that is not a plain number falls through to the normal read.
        if (const Marker* uniform = f.FindMarker("uniform"); uniform && v.is_number())
            return f.read(self, Json::array_t(static_cast<std::size_t>(std::stoi(uniform->value)), v), *this);
        // Both limits are allowed. For a field named layer with limits "0 31", 31 is read normally
        // and 40 fails with "layer 40 is outside 0..31". Values that are not numbers skip the
        // check and go straight to the field's reader.
        if (const Marker* within = f.FindMarker("within"); within && v.is_number()) {
            double lo = 0, hi = 0;
            std::istringstream(within->value) >> lo >> hi;
            const double d = v.get<double>();
            if (d < lo || d > hi) {
                // A fraction is the field's own fault first when it holds whole numbers.
                if (d != std::trunc(d)) f.read(self, v, *this);
                Fail(f.name + " " + Number(d) + " is outside " + Number(lo) + ".." + Number(hi));
            }
        }
        f.read(self, v, *this);
    }

    // The object's own keys, in registry order: the first part before its components and children,
    // the keys marked to come last after them.
    void ApplyObjectKeys(const Json& j, GameObject* go, bool last) {
        // Walks the registered keys rather than the file's, so the order in which a file writes
        // them has no effect. Each caller makes two passes, with `last` false and then true, and
        // each key is applied in exactly one of them.
        for (const ObjectKey& k : ObjectKeys()) {
            if (k.last != last) continue;
            auto it = j.find(k.field->name);
            if (it == j.end()) continue;
            LoadContext::Scope s(*this, k.field->name);
            Object* self = k.onTransform ? static_cast<Object*>(go->transform()) : go;
            ReadField(*k.field, TypeInfo::Self(self), *it);
        }
    }

    const TypeInfo& ComponentType(const std::string& name) {
        const TypeInfo* type = Registry::Find(name);
        if (!type) Fail("unknown component type \"" + name + "\"");
        return *type;
    }

    Component* NewComponent(const TypeInfo& type, GameObject* go) {
        Component* c = go->AddComponent(type);
        if (!c) Fail("\"" + type.name + "\" is not a component that files can add");
        return c;
    }

    void AddComponent(const Json& j, GameObject* go) {
        if (!j.is_object()) Fail("expected a component {\"type\": ...}, got " + std::string(j.type_name()));
        if (!j.contains("type")) Fail("a component needs \"type\"");
        // Both are set inside the scope below, which makes a bad type name fail at ".../type". The
        // fields are read after it closes, so their locations do not contain "type".
        const TypeInfo* type;
        Component* c;
        {
            LoadContext::Scope s(*this, "type");
            if (!j["type"].is_string())
                Fail("expected a type name, got " + std::string(j["type"].type_name()));
            type = &ComponentType(j["type"].get<std::string>());
            c = NewComponent(*type, go);
        }
        ReadFields(j, c, *type);
    }

    GameObject* BuildInstance(const Json& j, GameObject* parent) {
        // "components" and "children" are not accepted beside "template". To extend the instance's
        // own root, a file writes them under the override path ".": {"overrides": {".":
        // {"components": {...}}}}.
        CheckKeys(j, {"template", "overrides"});
        GameObject* original;
        {
            LoadContext::Scope s(*this, "template");
            if (!j["template"].is_string())
                Fail("expected a template path, got " + std::string(j["template"].type_name()));
            std::string key, display;
            ResolvePath(j["template"].get<std::string>(), key, display);
            // Looks for the template among the files still loading, before LoadTemplateAt could
            // recurse without end. The chain starts at the first matching entry: with scene s,
            // template a and template b loading, and b including a, the message reads "a -> b ->
            // a" and leaves s out.
            for (const auto& [k, d] : cache().loading) {
                if (k != key) continue;
                std::string chain;
                bool on = false;
                for (const auto& [k2, d2] : cache().loading) {
                    on = on || k2 == key;
                    if (on) chain += d2 + " -> ";
                }
                Fail("template includes itself: " + chain + display);
            }
            // Returns the shared original with its own references already resolved. The overrides
            // below must go to the copy, because a change to the original would show up in later
            // instances.
            original = LoadTemplateAt(key, display, nullptr);
        }
        GameObject* copy = target_->Instantiate(*original, parent ? parent->transform() : nullptr);
        if (!parent) roots.push_back(copy);
        ApplyObjectKeys(j, copy, false);
        if (j.contains("overrides")) {
            LoadContext::Scope s(*this, "overrides");
            const Json& overrides = j["overrides"];
            if (!overrides.is_object())
                Fail("expected an object of paths, got " + std::string(overrides.type_name()));
            for (auto it = overrides.begin(); it != overrides.end(); ++it) {
                LoadContext::Scope o(*this, it.key());
                // Paths are looked up in the copy as it stands now, so an override can reach
                // children that an earlier override added.
                GameObject* at = Under(copy, it.key());
                if (!at) Fail("override of \"" + it.key() + "\", which the template does not have");
                ApplyOverride(it.value(), at);
            }
        }
        ApplyObjectKeys(j, copy, true);
        return copy;
    }

    // Takes components as an object keyed by type, unlike BuildObject's list, because here the key
    // selects a component that already exists.
    void ApplyOverride(const Json& j, GameObject* go) {
        if (!j.is_object()) Fail("expected an object, got " + std::string(j.type_name()));
        CheckKeys(j, {"components", "children"});
        ApplyObjectKeys(j, go, false);
        if (j.contains("components")) {
            LoadContext::Scope s(*this, "components");
            const Json& map = j["components"];
            if (!map.is_object())
                Fail("expected an object of component types, got " + std::string(map.type_name()));
            for (auto it = map.begin(); it != map.end(); ++it) {
                LoadContext::Scope c(*this, it.key());
                if (!it.value().is_object())
                    Fail("expected an object of fields, got " + std::string(it.value().type_name()));
                Component* comp = nullptr;
                const TypeInfo* type = &ComponentType(it.key());
                // Picks the first component whose registered type is exactly this one. If the
                // object has several of the type, overrides reach only the first.
                for (const auto& existing : go->Components())
                    if (Registry::Of(*existing) == type) {
                        comp = existing.get();
                        break;
                    }
                // A type the template lacks is added: overrides may extend an instance.
                if (!comp) comp = NewComponent(*type, go);
                ReadFields(it.value(), comp, *type);
            }
        }
        // Children are added after the template's own, so the template's child order still holds.
        BuildChildren(j, go);
        ApplyObjectKeys(j, go, true);
    }

    // A path below `base`: "" and "." are `base` itself.
    static GameObject* Under(GameObject* base, std::string_view path) {
        while (path.starts_with("./")) path.remove_prefix(2);
        if (path.empty() || path == ".") return base;
        Transform* t = base->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }

    // A path inside this file: a template's paths start at its root, a scene's at its top-level names.
    GameObject* InFile(const std::string& path) {
        // A template has one root, and its name is not part of the path. The root is recorded as
        // soon as it is created, so it is there by the time references resolve.
        if (kind_ == FileKind::Template) return roots.empty() ? nullptr : Under(roots.front(), path);
        std::string_view p = path;
        auto slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        // Top-level names may repeat, so a root that matches the name but lacks the rest of the
        // path does not end the search. For "Table/Leg" with two roots called Table, the first one
        // that has a Leg is used.
        for (GameObject* r : roots) {
            if (r->Name() != first) continue;
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->transform()->Find(p.substr(slash + 1))) return t->gameObject();
        }
        return nullptr;
    }

    // Narrows the target in steps: "asset" picks the file, "ref" an object within it or within
    // this file, and "component" a component on that object. Without "component" the object or
    // data asset itself is the result.
    Object* ResolveTarget(const Json& j) {
        Object* target = nullptr;
        std::string assetPath;
        if (j.contains("asset")) {
            LoadContext::Scope s(*this, "asset");
            assetPath = j["asset"].get<std::string>();
            std::string key, display;
            ResolvePath(assetPath, key, display);
            // A file that is loading may be referred to only once its objects all exist. If
            // template A refers to data asset D and D refers back to A, A is already in `built`
            // and the reference works. If A is still being built and includes template B, which
            // refers to A, this fails.
            if (cache().built.count(key) == 0)
                for (const auto& entry : cache().loading)
                    if (entry.first == key)
                        Fail("\"" + display + "\" is still being built here (a cycle of files)");
            target = LoadAnyAsset(key, display);
        }
        if (j.contains("ref")) {
            const std::string path = j["ref"].get<std::string>();
            GameObject* found = nullptr;
            if (target) {
                auto* root = dynamic_cast<GameObject*>(target);
                if (!root) Fail("\"" + assetPath + "\" is a data asset; it holds no objects for \"ref\"");
                found = Under(root, path);
            } else {
                found = InFile(path);
            }
            if (!found)
                Fail("dangling reference \"" + path + "\"" + (assetPath.empty() ? "" : " in " + assetPath));
            target = found;
        }
        if (j.contains("component")) {
            const std::string name = j["component"].get<std::string>();
            auto* go = dynamic_cast<GameObject*>(target);
            if (!go) Fail("\"component\" needs an object, and " + Describe(target) + " is not one");
            Object* comp = nullptr;
            // The transform is reached through its own accessor and not searched for among the
            // components.
            if (name == "Transform") {
                comp = go->transform();
            } else {
                const TypeInfo* type = Registry::Find(name);
                if (!type) Fail("unknown component type \"" + name + "\"");
                for (const auto& c : go->Components())
                    if (!comp && Registry::Of(*c) == type) comp = c.get();
            }
            if (!comp) Fail("dangling reference: " + Describe(go) + " has no " + name);
            target = comp;
        }
        return target;
    }

    std::string display_;
    std::string key_;
    FileKind kind_;
    Scene* target_;
    std::vector<std::string> segments_;
    std::vector<Pending> pending_;
};

// Leaves the scene as it was when a load fails halfway.
void DestroyAll(Scene& scene, const std::vector<GameObject*>& roots) {
    // Newest first, the reverse of creation. Destroying the roots is enough, since what was built
    // below them goes too.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) scene.DestroyImmediate(*it);
}

// Guards the top level of a template or scene file. No FileLoader exists yet at that point, so the
// location is put together by hand.
void ExpectOnly(const Json& j, std::initializer_list<const char*> keys, const std::string& display) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
            throw AssetError(display, "/" + EscapePointer(it.key()), "unknown key \"" + it.key() + "\"");
}

// Returns the shared original, loading it on first use. `parsed` lets LoadAnyAsset pass on the
// JSON it has already read; when null, the file is read here.
GameObject* LoadTemplateAt(const std::string& key, const std::string& display, const Json* parsed) {
    Cache& c = cache();
    auto hit = c.templates.find(key);
    if (hit != c.templates.end()) {
        if (GameObject* g = hit->second.Get()) return g;
        c.templates.erase(hit);
    }
    Json own;
    if (!parsed) own = ReadContentJson(key, display), parsed = &own;
    const Json& j = *parsed;
    if (!j.is_object() || !j.contains("root"))
        throw AssetError(display, "", "expected a template: {\"root\": <object>}");
    ExpectOnly(j, {"root"}, display);

    LoadingGuard guard(key, display);
    Scene& scene = c.Templates();
    FileLoader loader(display, key, FileKind::Template, &scene);
    try {
        {
            LoadContext::Scope s(loader, "root");
            loader.BuildObject(j["root"], nullptr);
        }
        // Must come after the whole tree is built and before references resolve: from here on,
        // files loaded by those references may point back at this root.
        c.built[key] = loader.roots.front();
        loader.ResolveReferences();
    } catch (const Json::exception& e) {
        DestroyAll(scene, loader.roots);
        throw AssetError(display, loader.Location(), e.what());
    } catch (...) {
        DestroyAll(scene, loader.roots);
        throw;
    }
    GameObject* root = loader.roots.front();
    // Cached only once the references have resolved, so a template that failed is never served
    // later and the next request tries the file again.
    c.templates[key] = root;
    return root;
}

DataAsset* LoadDataAt(const std::string& key, const std::string& display, const Json* parsed) {
    Cache& c = cache();
    auto hit = c.data.find(key);
    if (hit != c.data.end()) return hit->second.get();
    Json own;
    if (!parsed) own = ReadContentJson(key, display), parsed = &own;
    const Json& j = *parsed;
    if (!j.is_object() || !j.contains("type"))
        throw AssetError(display, "", "expected a data asset: {\"type\": <type name>, ...fields}");
    if (!j["type"].is_string()) throw AssetError(display, "/type", "expected a type name");
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = Registry::Find(typeName);
    if (!type) throw AssetError(display, "/type", "unknown data asset type \"" + typeName + "\"");
    // Types registered without a factory leave this null, and the cast below then reports them the
    // same way as types that are not data assets.
    std::unique_ptr<Object> made = type->create ? type->create() : nullptr;
    auto* asset = dynamic_cast<DataAsset*>(made.get());
    if (!asset) throw AssetError(display, "/type", "\"" + typeName + "\" is not a data asset type");
    // Hands ownership from the Object pointer to the DataAsset pointer. `owned` is declared before
    // the guard, so on failure the built entry is erased before the record is freed.
    made.release();
    std::unique_ptr<DataAsset> owned(asset);
    LoadingGuard guard(key, display);
    // Needs no target scene: only ReadFields and ResolveReferences run for a data asset, and
    // neither creates objects in this file's name.
    FileLoader loader(display, key, FileKind::Data, nullptr);
    try {
        loader.ReadFields(j, asset, *type);
        c.built[key] = asset;
        loader.ResolveReferences();
    } catch (const Json::exception& e) {
        throw AssetError(display, loader.Location(), e.what());
    }
    DataAssetAccess::SetPath(*asset, display);
    DataAsset* raw = owned.get();
    c.data[key] = std::move(owned);
    return raw;
}

// Shared by the whole process, unlike the cache, so registered readers survive ClearCache and a
// change of runtime.
std::map<std::string, Assets::FileReader>& FileReaders() {
    static std::map<std::string, Assets::FileReader> readers;
    return readers;
}

Object* LoadAnyAsset(const std::string& key, const std::string& display) {
    Cache& c = cache();
    // The extension is compared exactly, including its dot and letter case. A registered reader
    // takes over entirely: its result bypasses the caches here, and null tells ResolveReferences
    // to leave the field empty.
    if (auto r = FileReaders().find(fs::path(key).extension().string()); r != FileReaders().end()) {
        return r->second(key, display);  // null: the reader has said why
    }
    // Asked before the loading check because a file in `built` is also still on the loading stack;
    // the other way round, permitted back-references would be refused.
    if (auto it = c.built.find(key); it != c.built.end()) return it->second;
    if (auto it = c.templates.find(key); it != c.templates.end() && it->second) return it->second.Get();
    if (auto it = c.data.find(key); it != c.data.end()) return it->second.get();
    for (const auto& [k, d] : c.loading)
        if (k == key)
            throw AssetError(display, "",
                             "is still being built where it is referred to (a cycle of templates)");
    // The kind of file is known only from its content, with "root" tested before "type". The
    // parsed JSON is passed along so the file is read once.
    Json j = ReadContentJson(key, display);
    if (j.is_object() && j.contains("root")) return LoadTemplateAt(key, display, &j);
    if (j.is_object() && j.contains("type")) return LoadDataAt(key, display, &j);
    throw AssetError(display, "", "not a template ({\"root\": ...}) or a data asset ({\"type\": ...})");
}

}  // namespace

void Assets::SetContentRoot(const fs::path& root) {
    cache().root = ConfinementRoot(root);
}

void Assets::SetGeneratedRoot(const fs::path& root) {
    // An empty path switches the fallback off and is stored as it is, without going through
    // ConfinementRoot.
    cache().generatedRoot = root.empty() ? fs::path() : ConfinementRoot(root);
}

const fs::path& Assets::ContentRoot() {
    return cache().root;
}

// The throwing form of TryResolve, for callers with no file of their own to blame. The error names
// the requested path and has no location.
fs::path Assets::Resolve(std::string_view relativePath) {
    fs::path out;
    std::string reason;
    if (!TryResolve(relativePath, out, reason)) throw AssetError(Display(relativePath), "", reason);
    return out;
}

// The result is the cached original in the template scene, not a copy for the caller. The path is
// resolved on each call, even when the template is already cached.
GameObject* Assets::LoadTemplate(std::string_view path) {
    const std::string display = Display(path);
    return LoadTemplateAt(Resolve(path).string(), display, nullptr);
}

DataAsset* Assets::LoadData(std::string_view path) {
    const std::string display = Display(path);
    return LoadDataAt(Resolve(path).string(), display, nullptr);
}

// Adds the file's objects to `scene` and returns the top-level ones in file order. Nothing is
// cached, so loading the same path twice builds two sets. On failure, only the objects of this
// load are removed.
std::vector<GameObject*> Assets::LoadScene(Scene& scene, std::string_view path) {
    const std::string display = Display(path);
    const std::string key = Resolve(path).string();
    Json j = ReadContentJson(key, display);
    if (!j.is_object() || !j.contains("objects"))
        throw AssetError(display, "", "expected a scene: {\"objects\": [<object>...]}");
    ExpectOnly(j, {"objects"}, display);
    if (!j["objects"].is_array()) throw AssetError(display, "/objects", "expected a list of objects");

    LoadingGuard guard(key, display);
    FileLoader loader(display, key, FileKind::Scene, &scene);
    // Creation hooks wait for the end of this scope: they see the whole file with its references set.
    Scene::BuildScope scope(scene);
    // The handlers below run while the build scope is still open, so a failed load destroys its
    // objects before the waiting creation hooks would come due.
    try {
        LoadContext::Scope s(loader, "objects");
        const Json& list = j["objects"];
        for (std::size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope o(loader, std::to_string(i));
            loader.BuildObject(list[i], nullptr);
        }
        loader.ResolveReferences();
    } catch (const Json::exception& e) {
        DestroyAll(scene, loader.roots);
        throw AssetError(display, loader.Location(), e.what());
    } catch (...) {
        DestroyAll(scene, loader.roots);
        throw;
    }
    return loader.roots;
}

// The extension includes its dot, as std::filesystem reports it. Registering the same extension
// again replaces the earlier reader.
void Assets::RegisterFileType(const std::string& extension, FileReader reader) {
    FileReaders()[extension] = std::move(reader);
}

// Frees every cached data asset, so pointers from LoadData must not be used afterwards. The two
// roots and the registered readers are kept. It leaves the loading stack alone and is meant to be
// called between loads, not from within one.
void Assets::ClearCache() {
    Cache& c = cache();
    c.templates.clear();
    c.data.clear();
    c.templateScene.reset();
}

}  // namespace hm
