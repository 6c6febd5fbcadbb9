/*
 * Reads the file form shared by all BaseEvent types into a lock flag and a list of bound calls;
 * the Codec template in the header hands both over by reference.
 */
#include "kit/objects/BaseEvent.h"

#include "engine/core/JsonCodecs.h"

namespace hm {

void ReadBaseEvent(bool& locked, BoundEvent& bound, const Json& j, LoadContext& ctx) {
    if (j.is_array()) return Codec<BoundEvent>::Read(bound, j, ctx);
    if (!j.is_object()) ctx.Fail("expected a list of bound calls or {\"Locked\", \"calls\"}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "Locked" && it.key() != "calls") ctx.Fail("unknown field \"" + it.key() + "\"");
    locked = false;
    if (j.contains("Locked")) {
        LoadContext::Scope s(ctx, "Locked");
        Codec<bool>::Read(locked, j["Locked"], ctx);
    }
    // Cleared first, so an object without "calls" ends with no bound calls.
    bound.calls.clear();
    if (j.contains("calls")) {
        LoadContext::Scope s(ctx, "calls");
        Codec<BoundEvent>::Read(bound, j["calls"], ctx);
    }
}

}  // namespace hm
