/*
 * Turns a controller graph in JSON into an immutable object that playback code can share. Load
 * settles the path against the search roots, reads the text and hands it to FromJson, which builds
 * clips, then parameters, then layers, so that each later part can refer to the earlier ones.
 * Names of states and parameters become indices on the way, and a name that matches nothing ends
 * the load with an AnimationError giving the file and the place in it. LoadCached wraps Load,
 * keeps each result per path and turns that error into a logged null. The search roots and the
 * cache both belong to the current Runtime.
 */
#include "engine/animation/AnimatorController.h"

#include <fstream>
#include <map>
#include <mutex>

#include "engine/animation/AnimationError.h"
#include "engine/animation/GltfClips.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ContentPath.h"
#include "engine/assets/ModelCache.h"
#include "engine/core/JsonCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace fs = std::filesystem;

// Exact, case-sensitive match, -1 when there is none. The index is what transitions and
// defaultState keep, so the order of the states must not change once those are resolved.
int AnimatorLayer::FindState(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

namespace {

// Runtime parts are asked for by type, so the list gets a struct of its own instead of being a
// bare vector of paths.
struct SearchRoots {
    std::vector<fs::path> list;
};

std::vector<fs::path>& Roots() {
    return Runtime::Current().Part<SearchRoots>().list;
}

// A null entry is meaningful: it records a load that failed. The lock guards the map.
struct ControllerCache {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const AnimatorController>> byFile;
};

// Parse errors are rethrown as AnimationError with the file's name, so callers deal with one
// exception type for both an unopened and a malformed file.
nlohmann::json ReadJsonFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw AnimationError(file.string() + ": cannot open the file");
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw AnimationError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
}

// Builds messages such as "a.json: layers/0/states/2: a state needs a "name"". Being noreturn, it
// lets callers go on using a value right after its check.
[[noreturn]] void Fail(const std::string& where, const std::string& at, const std::string& reason) {
    throw AnimationError(where + ": " + at + ": " + reason);
}

// The file a controller names, beside it or in one of the roots, and inside the folder it is found in:
// a downloaded controller must not read "/etc/passwd" or "../../..". Empty, with the reason, if none
// holds it.
fs::path Resolve(const std::string& name, const fs::path& besides, const std::vector<fs::path>& roots,
                 std::string& reason) {
    std::vector<fs::path> folders;
    // Folder order is priority: the first folder that holds the file wins.
    if (!besides.empty()) folders.push_back(besides);
    folders.insert(folders.end(), roots.begin(), roots.end());
    reason = "no file \"" + name + "\" in the content folders";
    std::string refused;
    for (const auto& folder : folders) {
        fs::path file;
        std::error_code ec;
        // A refusal replaces the "no file" reason and a plain miss leaves the reason alone, so if
        // one folder refuses the name and another merely lacks it, the caller reports the refusal.
        if (ConfinePath(ConfinementRoot(folder), name, file, refused)) {
            // The error_code form makes a file system error count as "not there", so the search
            // goes on to the next folder instead of throwing.
            if (fs::exists(file, ec)) return file;
        } else {
            reason = refused;
        }
    }
    return {};
}

// Only a missing key gives the fallback. A key that is present with another type fails, and that
// includes null, which is why exitTime is tested for null before it gets here.
float Number(const nlohmann::json& j, const char* key, float fallback, const std::string& where,
             const std::string& at) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) Fail(where, at, std::string("\"") + key + "\" must be a number");
    return j[key].get<float>();
}

}  // namespace

// Replaces the whole list. Controllers already in the cache stay as they were loaded under the
// previous roots.
void AnimatorController::SetSearchRoots(std::vector<fs::path> roots) {
    Roots() = std::move(roots);
}
const std::vector<fs::path>& AnimatorController::SearchRoots() {
    return Roots();
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const fs::path& file) {
    return Load(file, Roots());
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const fs::path& file,
                                                                   const std::vector<fs::path>& roots) {
    // A relative path is a content path (a scene's animator names it): found in the roots, or in the
    // content root when there are none, and never outside them.
    fs::path path = file;
    // An absolute path skips the lookup and is opened as given.
    if (path.is_relative()) {
        std::string reason;
        fs::path found = Resolve(file.string(), {}, roots, reason);
        // With no roots, Resolve has no folder to try and returns empty, so the asset lookup
        // decides. Once any root is set, the asset lookup is not consulted, even if the roots lack
        // the file.
        if (found.empty() && roots.empty()) {
            try {
                if (fs::path asset = Assets::Resolve(file.string()); fs::exists(asset)) found = asset;
            } catch (const AssetError& e) {
                // The asset lookup's own reason replaces the "no file" text. If it gives a path
                // that does not exist, without throwing, the earlier text stays.
                reason = e.Reason();
            }
        }
        if (found.empty()) throw AnimationError(file.string() + ": " + reason);
        path = found;
    }
    nlohmann::json j = ReadJsonFile(path);
    std::vector<fs::path> search;
    // The controller's own folder goes first, so a clip source beside it wins over one of the same
    // name in the roots.
    search.push_back(path.parent_path());
    search.insert(search.end(), roots.begin(), roots.end());
    auto c = FromJson(j, path.string(), search);
    c->file_ = path.string();
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::LoadCached(const fs::path& file) {
    auto& [lock, cache] = Runtime::Current().Part<ControllerCache>();
    // Held through the load as well, so two threads asking for the same controller load it once,
    // while requests for other controllers wait. The mutex is not recursive, so nothing reached
    // from Load may call LoadCached.
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(file.string());
    // May be null, for a file that failed earlier; it is not tried or logged again.
    if (it != cache.end()) return it->second;
    std::shared_ptr<const AnimatorController> c;
    try {
        c = Load(file);
    } catch (const AnimationError& e) {
        Log::Error(e.what());
    }
    // Stored on failure too, as null. The key is the path as the caller spelled it, so a relative
    // and an absolute spelling of one file are two entries and two controllers.
    cache[file.string()] = c;
    return c;
}

// -1 when there is no such parameter. Conditions and speedParameter store this index, so the
// parameters must keep their order.
int AnimatorController::FindParameter(std::string_view n) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == n) return static_cast<int>(i);
    return -1;
}

// Null for an unknown slot, which is how FromJson detects a state naming a clip that does not
// exist.
std::shared_ptr<const AnimationClip> AnimatorController::Clip(std::string_view slot) const {
    auto it = clips_.find(std::string(slot));
    return it == clips_.end() ? nullptr : it->second;
}

// The order of the sections matters: states look up clips and parameters, and transitions look up
// states and parameters. Any failure throws, so no half-built controller is returned.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j,
                                                                 const std::string& where,
                                                                 const std::vector<fs::path>& roots) {
    // Checked first because the lookups by key below need an object.
    if (!j.is_object()) throw AnimationError(where + ": a controller is a JSON object");
    auto c = std::make_shared<AnimatorController>();
    c->file_ = where;

    if (j.contains("clipSources")) {
        const auto& src = j["clipSources"];
        if (!src.is_array()) Fail(where, "clipSources", "expected a list of files");
        // Sources are read in list order into one map, so when two hold a clip of the same name,
        // the later source's clip stays.
        for (std::size_t i = 0; i < src.size(); ++i) {
            const std::string at = "clipSources/" + std::to_string(i);
            if (!src[i].is_string()) Fail(where, at, "expected a file name");
            const std::string name = src[i].get<std::string>();
            std::string reason;
            fs::path file = Resolve(name, {}, roots, reason);
            if (file.empty()) Fail(where, at, reason);
            try {
                // A model file supplies clips under the names they carry; any other extension is
                // read as JSON with a "clips" object, whose keys become the names.
                if (file.extension() == ".glb" || file.extension() == ".gltf") {
                    for (auto& clip : ClipsFromModel(*ModelCache::LoadFile(file)))
                        c->clips_[clip->name] = clip;
                } else {
                    nlohmann::json cj = ReadJsonFile(file);
                    if (!cj.is_object() || !cj.contains("clips") || !cj["clips"].is_object())
                        throw AnimationError(file.string() + ": expected {\"clips\": {...}}");
                    for (const auto& [n, v] : cj["clips"].items())
                        c->clips_[n] = AnimationClip::FromJson(v, n, file.string());
                }
            } catch (const AnimationError& e) {
                // Wrapped again so that the message leads from the controller, through the entry
                // such as "clipSources/1", to the trouble in the source itself.
                Fail(where, at, e.what());
            } catch (const AssetError& e) {
                Fail(where, at, e.what());
            }
        }
    }
    if (j.contains("clips")) {
        if (!j["clips"].is_object()) Fail(where, "clips", "expected an object of named clips");
        // Read after the sources, so a clip written in the controller replaces a sourced one of
        // the same name.
        for (const auto& [n, v] : j["clips"].items()) c->clips_[n] = AnimationClip::FromJson(v, n, where);
    }

    if (j.contains("parameters")) {
        const auto& ps = j["parameters"];
        if (!ps.is_array()) Fail(where, "parameters", "expected a list");
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const std::string at = "parameters/" + std::to_string(i);
            const auto& p = ps[i];
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
                Fail(where, at, "a parameter needs a \"name\"");
            AnimatorParameter par;
            par.name = p["name"].get<std::string>();
            // Lookup returns the first match, so a second parameter of the same name could never
            // be reached by name.
            if (c->FindParameter(par.name) >= 0) Fail(where, at, "parameter \"" + par.name + "\" twice");
            const std::string type = p.value("type", std::string("float"));
            if (type == "float")
                par.type = ParameterType::Float;
            else if (type == "int")
                par.type = ParameterType::Int;
            else if (type == "bool")
                par.type = ParameterType::Bool;
            else if (type == "trigger")
                par.type = ParameterType::Trigger;
            else
                Fail(where, at, "unknown parameter type \"" + type + "\"");
            // Without a default the parameter starts from the struct's zeros and false.
            if (p.contains("default")) {
                const auto& d = p["default"];
                if (d.is_boolean())
                    par.defaultBool = d.get<bool>();
                else if (d.is_number()) {
                    // A number fills all three forms whatever the declared type: 2.7 gives the
                    // float 2.7, the int 2 (cut towards zero) and the flag true.
                    par.defaultFloat = d.get<float>();
                    par.defaultInt = static_cast<int>(d.get<double>());
                    par.defaultBool = d.get<double>() != 0;
                } else
                    Fail(where, at, "a default is a number or a flag");
            }
            c->parameters_.push_back(par);
        }
    }

    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
        Fail(where, "layers", "a controller needs at least one layer");
    for (std::size_t li = 0; li < j["layers"].size(); ++li) {
        const auto& lj = j["layers"][li];
        const std::string lat = "layers/" + std::to_string(li);
        if (!lj.is_object()) Fail(where, lat, "a layer is an object");
        AnimatorLayer layer;
        layer.name = lj.value("name", "Layer" + std::to_string(li));
        // Without a "weight" the first layer counts fully and later ones start at 0, so an added
        // layer must state a weight or be given one at run time. The range is not checked.
        layer.weight = Number(lj, "weight", li == 0 ? 1.0f : 0.0f, where, lat);
        if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty())
            Fail(where, lat, "a layer needs at least one state");
        for (std::size_t si = 0; si < lj["states"].size(); ++si) {
            const auto& sj = lj["states"][si];
            const std::string sat = lat + "/states/" + std::to_string(si);
            if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string())
                Fail(where, sat, "a state needs a \"name\"");
            AnimatorState st;
            st.name = sj["name"].get<std::string>();
            // The layer holds only the states read so far, so this compares with the earlier ones.
            // Names must be unique because transitions and defaultState find states by name.
            if (layer.FindState(st.name) >= 0) Fail(where, sat, "state \"" + st.name + "\" twice");
            // A state may have no clip at all; its slot name then stays empty. A slot that is
            // named must exist in this controller, even if an override is to replace it later.
            if (sj.contains("clip")) {
                if (!sj["clip"].is_string()) Fail(where, sat, "\"clip\" names a clip");
                st.clip = sj["clip"].get<std::string>();
                if (!c->Clip(st.clip)) Fail(where, sat, "no clip \"" + st.clip + "\"");
            }
            st.speed = Number(sj, "speed", 1, where, sat);
            if (sj.contains("speedParameter")) {
                const std::string pn = sj.value("speedParameter", std::string());
                st.speedParameter = c->FindParameter(pn);
                // The index test must come first, since a missing parameter gives -1 and the
                // second test indexes with it.
                if (st.speedParameter < 0 || c->parameters_[st.speedParameter].type != ParameterType::Float)
                    Fail(where, sat, "no float parameter \"" + pn + "\"");
            }
            if (sj.contains("loop")) {
                if (!sj["loop"].is_boolean()) Fail(where, sat, "\"loop\" is true or false");
                st.loop = sj["loop"].get<bool>();
            }
            layer.states.push_back(st);
        }
        // Done once all states are in, so any of them can be named. Without the key the default
        // stays 0, the first state.
        if (lj.contains("defaultState")) {
            const std::string ds = lj.value("defaultState", std::string());
            layer.defaultState = layer.FindState(ds);
            if (layer.defaultState < 0) Fail(where, lat, "no default state \"" + ds + "\"");
        }
        if (lj.contains("transitions")) {
            const auto& ts = lj["transitions"];
            if (!ts.is_array()) Fail(where, lat + "/transitions", "expected a list");
            // Kept apart while reading so that they can be joined with the any-state ones in
            // front.
            std::vector<AnimatorTransition> anyState, fromStates;
            for (std::size_t ti = 0; ti < ts.size(); ++ti) {
                const auto& tj = ts[ti];
                const std::string tat = lat + "/transitions/" + std::to_string(ti);
                if (!tj.is_object() || !tj.contains("to") || !tj["to"].is_string())
                    Fail(where, tat, "a transition needs \"to\"");
                AnimatorTransition tr;
                // Leaving out "from" means the same as "Any": tr.from stays -1. The word is tested
                // before the lookup, so it never selects a state.
                const std::string from = tj.value("from", std::string("Any"));
                if (from != "Any") {
                    tr.from = layer.FindState(from);
                    if (tr.from < 0) Fail(where, tat, "no state \"" + from + "\"");
                }
                const std::string to = tj["to"].get<std::string>();
                tr.to = layer.FindState(to);
                if (tr.to < 0) Fail(where, tat, "no state \"" + to + "\"");
                // A null exitTime counts as none, leaving hasExitTime false. The value is a
                // fraction of the state's length, so 0.75 stands for three quarters through.
                if (tj.contains("exitTime") && !tj["exitTime"].is_null()) {
                    tr.hasExitTime = true;
                    tr.exitTime = Number(tj, "exitTime", 1, where, tat);
                }
                tr.duration = Number(tj, "duration", 0, where, tat);
                tr.offset = Number(tj, "offset", 0, where, tat);
                tr.canTransitionToSelf = tj.value("canTransitionToSelf", false);
                if (tj.contains("conditions")) {
                    if (!tj["conditions"].is_array()) Fail(where, tat, "\"conditions\" is a list");
                    for (std::size_t ci = 0; ci < tj["conditions"].size(); ++ci) {
                        const auto& cj = tj["conditions"][ci];
                        const std::string cat = tat + "/conditions/" + std::to_string(ci);
                        if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string())
                            Fail(where, cat, "a condition names its \"parameter\"");
                        AnimatorCondition cond;
                        const std::string pn = cj["parameter"].get<std::string>();
                        cond.parameter = c->FindParameter(pn);
                        if (cond.parameter < 0) Fail(where, cat, "no parameter \"" + pn + "\"");
                        const ParameterType pt = c->parameters_[cond.parameter].type;
                        const bool flag = pt == ParameterType::Bool || pt == ParameterType::Trigger;
                        // The default mode follows the parameter's type, so a bool or trigger
                        // condition can be just its name, while a number is compared with
                        // "greater" against the threshold, 0 if not given.
                        const std::string mode = cj.value("mode", std::string(flag ? "if" : "greater"));
                        if (mode == "if")
                            cond.mode = ConditionMode::If;
                        else if (mode == "ifNot")
                            cond.mode = ConditionMode::IfNot;
                        else if (mode == "greater")
                            cond.mode = ConditionMode::Greater;
                        else if (mode == "less")
                            cond.mode = ConditionMode::Less;
                        else if (mode == "equals")
                            cond.mode = ConditionMode::Equals;
                        else if (mode == "notEqual")
                            cond.mode = ConditionMode::NotEqual;
                        else
                            Fail(where, cat, "unknown mode \"" + mode + "\"");
                        const bool flagMode =
                            cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
                        // Both must be flags or both numbers: "greater" on a bool fails here, and
                        // so does "if" on a float.
                        if (flag != flagMode)
                            Fail(where, cat, "mode \"" + mode + "\" does not suit \"" + pn + "\"");
                        // Flag parameters were already ruled out above, so this turns away floats,
                        // for which exact equality is unreliable.
                        if ((cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEqual) &&
                            pt != ParameterType::Int)
                            Fail(where, cat, "equals and notEqual compare int parameters");
                        cond.threshold = Number(cj, "threshold", 0, where, cat);
                        tr.conditions.push_back(cond);
                    }
                }
                // With neither, nothing would hold the transition back.
                if (tr.conditions.empty() && !tr.hasExitTime)
                    Fail(where, tat, "a transition needs conditions or an exit time");
                (tr.from < 0 ? anyState : fromStates).push_back(tr);
            }
            // Each group keeps its order from the file. A list of A to B, Any to C, A to D becomes
            // Any to C, A to B, A to D, so an any-state transition takes priority wherever it was
            // written.
            layer.transitions = anyState;
            layer.transitions.insert(layer.transitions.end(), fromStates.begin(), fromStates.end());
        }
        // Added only when complete. The layer's position in the list is its index, and states and
        // transitions refer to each other only within their own layer.
        c->layers_.push_back(std::move(layer));
    }
    return c;
}

}  // namespace hm
