#pragma once
#include <stdexcept>

namespace hm {

// A controller, clip or model file that cannot be used; the message names the file and the reason.
class AnimationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace hm
