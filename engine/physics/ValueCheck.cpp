/*
 * Decides whether a number, vector or rotation may be stored by a physics setter, and logs a
 * warning when it may not. Each Refuses() overload tests its value and, on failure, hands a
 * printable form to Report(), whose true result becomes the setter's signal to return early.
 */
#include "engine/physics/ValueCheck.h"

#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace hm {

namespace {

bool Breaks(float v, ValueRule rule) {
    // Tested first because every ordering comparison with NaN is false, so v < 0 would let it
    // through.
    if (std::isnan(v)) return true;
    switch (rule) {
        case ValueRule::Finite:
            return std::isinf(v);
        case ValueRule::NotNegative:
            return std::isinf(v) || v < 0;
        case ValueRule::NotNegativeOrInfinite:
            return v < 0;
    }
    // A value outside the enum counts as broken.
    return true;
}

const char* Explain(ValueRule rule) {
    switch (rule) {
        case ValueRule::Finite:
            return "a finite number";
        case ValueRule::NotNegative:
            return "a finite number, not negative";
        case ValueRule::NotNegativeOrInfinite:
            return "a number, not negative";
    }
    return "";
}

// Returns true so that callers can return its result directly. A mass of -1 reads "mass -1 refused
// (must be a finite number, not negative)".
template <class V>
bool Report(const Component& owner, std::string_view setting, const V& shown, const char* wanted) {
    const TypeInfo* type = Registry::Of(owner);
    const GameObject* go = owner.gameObject();
    std::ostringstream text;
    text << (type && !type->name.empty() ? type->name : std::string("Component")) << " on '"
         << (go ? go->Name() : std::string()) << "': " << setting << ' ' << shown << " refused (must be "
         << wanted << "); the old value stays";
    Log::Warning(text.str());
    return true;
}

// Prints n floats as "(1, nan, 3)". It borrows the pointer, so the values must outlive it.
struct Shown {
    const float* v;
    int n;
    friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
        out << '(';
        for (int i = 0; i < s.n; ++i) out << (i ? ", " : "") << s.v[i];
        return out << ')';
    }
};

}  // namespace

bool Refuses(const Component& owner, std::string_view setting, float value, ValueRule rule) {
    return Breaks(value, rule) && Report(owner, setting, value, Explain(rule));
}

bool Refuses(const Component& owner, std::string_view setting, const glm::vec3& value, ValueRule rule) {
    if (!Breaks(value.x, rule) && !Breaks(value.y, rule) && !Breaks(value.z, rule)) return false;
    std::string wanted = std::string("each of ") + Explain(rule);
    return Report(owner, setting, Shown{&value.x, 3}, wanted.c_str());
}

bool Refuses(const Component& owner, std::string_view setting, const glm::quat& value) {
    // Copied to give a known x, y, z, w order in memory for Shown.
    const glm::vec4 v(value.x, value.y, value.z, value.w);
    const bool finite = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
    // The limit is on squared length, so a rotation must be longer than about 1e-6.
    if (finite && glm::dot(v, v) > 1e-12f) return false;
    return Report(owner, setting, Shown{&v.x, 4}, "a finite rotation of non-zero length");
}

}  // namespace hm
