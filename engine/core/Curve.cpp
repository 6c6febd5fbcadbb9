/*
 * Evaluates a curve by finding the two keys around a time and blending their values and slopes,
 * and builds curves from points or JSON. Smooth and the JSON reader store all keys first, then
 * derive slopes from the neighbours with SmoothTangent. Strictly increasing times keep its
 * division, and the one in Evaluate, from having a zero divisor; CheckKey tests this for the
 * reader and for Check.
 */
#include "engine/core/Curve.h"
#include "engine/core/JsonCodecs.h"

#include <cmath>
#include <sstream>

namespace hm {

namespace {

std::string Number(float f) {
    std::ostringstream s;
    s << f;
    return s.str();
}

// The slope between a key's neighbours, or towards its one neighbour at either end.
float SmoothTangent(const std::vector<Curve::Key>& keys, std::size_t i) {
    if (keys.size() < 2) return 0;
    // At either end one index is the key itself. For (0, 0), (0.5, 1), (1, 0) the slopes are 2, 0
    // and -2.
    const std::size_t a = i == 0 ? 0 : i - 1;
    const std::size_t b = i + 1 == keys.size() ? i : i + 1;
    return (keys[b].value - keys[a].value) / (keys[b].time - keys[a].time);
}

}  // namespace

// The points are taken unchecked and must come in strictly increasing time.
Curve Curve::Smooth(const std::vector<std::pair<float, float>>& points) {
    std::vector<Key> keys;
    for (auto [t, v] : points) keys.push_back({t, v, 0, 0});
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i].inTangent = keys[i].outTangent = SmoothTangent(keys, i);
    return Curve(std::move(keys));
}

float Curve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (!(time > keys_.front().time)) return keys_.front().value;  // NaN lands here too
    if (time >= keys_.back().time) return keys_.back().value;
    // Few keys in practice; a linear walk beats a binary search up to dozens.
    std::size_t i = 1;
    while (keys_[i].time <= time) ++i;
    // Here time lies strictly between the first and last key, so the walk has stopped inside the
    // list with a.time <= time < b.time.
    const Key& a = keys_[i - 1];
    const Key& b = keys_[i];
    const float span = b.time - a.time;
    const float s = (time - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Slopes are per unit of time, so span scales them to s, which runs from 0 to 1. From (0, 0)
    // leaving at slope 2 to (0.5, 1) arriving at slope 0, time 0.25 gives s = 0.5 and 0.125 * 0.5
    // * 2 + 0.5 * 1 = 0.625.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

std::optional<std::string> Curve::CheckKey(const Key& key, const Key* previous) {
    for (float f : {key.time, key.value, key.inTangent, key.outTangent})
        if (!std::isfinite(f)) return std::string("a key holds a number that is not finite");
    // Equal times are refused too, since they would leave a span of zero.
    if (previous && !(key.time > previous->time))
        return "key time " + Number(key.time) + " is not after the previous key's " + Number(previous->time) +
               " (times must increase)";
    return std::nullopt;
}

std::optional<std::string> Curve::Check(const std::vector<Key>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (auto why = CheckKey(keys[i], i ? &keys[i - 1] : nullptr))
            return "key " + std::to_string(i) + ": " + *why;
    return std::nullopt;
}

void Codec<Curve>::Read(Curve& m, const Json& j, LoadContext& ctx) {
    if (!j.is_object())
        ctx.Fail("expected a curve {\"keys\": [[time, value], ...]}, got " + std::string(j.type_name()));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "keys") {
            LoadContext::Scope s(ctx, it.key());
            ctx.Fail("unknown key \"" + it.key() + "\" in a curve");
        }
    // Without "keys" this stays empty, and the curve evaluates to 0.
    std::vector<Curve::Key> keys;
    std::vector<bool> smooth;
    if (j.contains("keys")) {
        LoadContext::Scope s(ctx, "keys");
        const Json& list = j["keys"];
        if (!list.is_array()) ctx.Fail("expected a list of keys, got " + std::string(list.type_name()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope k(ctx, std::to_string(i));
            const Json& e = list[i];
            if (!e.is_array() || (e.size() != 2 && e.size() != 4))
                ctx.Fail("expected a key [time, value] or [time, value, inTangent, outTangent]");
            float n[4] = {0, 0, 0, 0};
            for (std::size_t c = 0; c < e.size(); ++c) {
                if (!e[c].is_number()) ctx.Fail("expected a number, got " + std::string(e[c].type_name()));
                n[c] = e[c].get<float>();
            }
            Curve::Key key{n[0], n[1], n[2], n[3]};
            if (auto why = Curve::CheckKey(key, keys.empty() ? nullptr : &keys.back())) ctx.Fail(*why);
            keys.push_back(key);
            smooth.push_back(e.size() == 2);
        }
    }
    // Waits until every key is read, because a slope needs the next key; keys of four numbers keep
    // their own tangents.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (smooth[i]) keys[i].inTangent = keys[i].outTangent = SmoothTangent(keys, i);
    m = Curve(std::move(keys));
}

}  // namespace hm
