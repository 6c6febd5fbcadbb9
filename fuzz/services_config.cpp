// The services configuration (content/config/services.json) a build for another store replaces. A
// broken file must give false with an error naming it; a read one has a valid token.
#include "fuzz/FuzzSupport.h"
#include "platform/services/ServicesConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = hm::fuzz::WriteInput("services.json", data, size);
    hm::ServicesConfig config;
    std::string error;
    if (hm::ServicesConfig::Read(file, config, error)) {
        if (!hm::ServicesConfig::ValidAppToken(config.attributionAppToken)) __builtin_trap();
    } else if (error.find("services.json") == std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
