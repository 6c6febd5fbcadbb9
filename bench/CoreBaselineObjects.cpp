// The baseline objects of the dispatch benchmark, kept out of its file on purpose (see there).
#include <memory>

namespace hm {

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Frame() = 0;
    virtual void Late() = 0;
};

namespace {
struct Plain : PlainBase {
    int frames = 0;
    void Frame() override { ++frames; }
    void Late() override { ++frames; }
};
}  // namespace

std::unique_ptr<PlainBase> MakePlain() {
    return std::make_unique<Plain>();
}

}  // namespace hm
