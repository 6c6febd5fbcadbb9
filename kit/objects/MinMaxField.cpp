/*
 * Writes a pair of limits as text and parses that text back.
 */
#include "kit/objects/MinMaxField.h"

#include <sstream>

namespace hm {

std::string MinMaxField::Value() const {
    std::ostringstream s;
    s << MinLimit << ' ' << MaxLimit;
    return s.str();
}

std::optional<MinMaxField> MinMaxField::Of(const FieldInfo& field) {
    const Marker* m = field.FindMarker(kName);
    if (!m) return std::nullopt;
    std::istringstream s(m->value);
    float lo = 0, hi = 0;
    if (!(s >> lo >> hi)) return std::nullopt;
    // The constructor takes whole numbers, so the parsed limits are assigned afterwards to keep
    // fractions such as 0.5.
    MinMaxField f(0, 0);
    f.MinLimit = lo;
    f.MaxLimit = hi;
    return f;
}

}  // namespace hm
