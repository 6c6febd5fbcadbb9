#pragma once
#include <memory>

#include "engine/core/Reflection.h"

namespace hm {

// A field holding a plain record by std::shared_ptr, so that several owners can hold the one record
// (a template and the components it configures, a sensor and its listeners). In a file it is the
// record's object, or null for none. Instantiate copies it deeply: the copy gets a record of its own.
// A copy made with CopyContext(true) (CopyFields with RecordCopy::Share) shares the source's record.
template <class R>
struct Codec<std::shared_ptr<R>, std::enable_if_t<Reflected<R> && !std::is_base_of_v<Object, R>>> {
    static constexpr bool plain = false;
    static void Read(std::shared_ptr<R>& m, const Json& j, LoadContext& ctx) {
        if (IsNull(j)) return m.reset();
        auto r = std::make_shared<R>();
        ReadStructFields(Registry::Get<R>(), r.get(), j, ctx);
        m = std::move(r);
    }
    static void Copy(std::shared_ptr<R>& d, const std::shared_ptr<R>& s, const CopyContext& ctx) {
        if (ctx.shareRecords || !s) return void(d = s);
        auto r = std::make_shared<R>();
        CopyStructFields(Registry::Get<R>(), r.get(), s.get(), ctx);
        d = std::move(r);
    }
    static Value Get(const std::shared_ptr<R>& r) { return ToValue(r); }
    static bool Set(std::shared_ptr<R>& r, const Value& v) { return ValueTo(v, r); }
};

}  // namespace hm
