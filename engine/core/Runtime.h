#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace hm {

// The process's services: the clock, the log's sinks, the random engine, the content roots and every
// cache of loaded content, the settings store, the input source, the sound device, the services folder.
// Each area keeps its service as a part of the current runtime instead of a static of its own, and its
// static entry points (Time, Log, Input, Settings, Assets, ...) read that part.
//
// The core names none of those parts: an area asks for its own type with Part<T>(), and the runtime
// makes it (value-initialised) the first time it is asked for. A program therefore opens its services
// in the order it first calls them, and the runtime tears them down in the reverse of that order when
// it goes, so a part that uses another when it is made (and so comes after it) is gone before it.
//
// Constructing a runtime makes it the current one until it is destroyed; runtimes nest (a test's inside
// the process's), last made first gone. Code that runs with none made (a unit test of one part) gets a
// default runtime, made on first use and kept until the process ends without being torn down.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    // The runtime that was current when this one was made; null for the outermost.
    Runtime* Enclosing() const { return enclosing_; }

    // This runtime's T, made on first use. Safe from any thread.
    template <class T>
    T& Part() {
        const std::size_t id = PartId<T>();
        if (void* p = slots_[id].load(std::memory_order_acquire)) return *static_cast<T*>(p);
        return *static_cast<T*>(Make(
            id, [] { return static_cast<void*>(new T()); }, [](void* p) { delete static_cast<T*>(p); }));
    }
    // This runtime's T if it has been made, else null; makes nothing.
    template <class T>
    T* Find() const {
        return static_cast<T*>(slots_[PartId<T>()].load(std::memory_order_acquire));
    }

    // How many parts have been made and not yet torn down.
    std::size_t PartCount() const;

private:
    static constexpr std::size_t kMaxParts = 64;
    using Destroy = void (*)(void*);
    struct Made {
        std::size_t id;
        void* part;
        Destroy destroy;
    };

    static std::size_t NextPartId();
    template <class T>
    static std::size_t PartId() {
        static const std::size_t id = NextPartId();
        return id;
    }
    void* Make(std::size_t id, void* (*create)(), Destroy destroy);

    Runtime* enclosing_;
    std::array<std::atomic<void*>, kMaxParts> slots_{};
    mutable std::recursive_mutex mutex_;  // a part's constructor may ask for another part
    std::vector<Made> made_;              // in the order they were made
};

}  // namespace hm
