#pragma once
#include "kit/objects/BaseEvent.h"

namespace hm {

class InteractionSenderController;

// Raised with the sender that focused, left or used a receiver.
using InteractionEvent = BaseEvent<InteractionSenderController*>;

}  // namespace hm
