#pragma once
#include <stdexcept>
#include <string>

namespace hm {

// Every failed load ends in one of these. what() reads "<file>: <location>: <reason>", where the
// location is a JSON pointer (/objects/0/components/1/mass) or "line L, column C" for text that does
// not parse; file-level faults (a missing file) have no location and read "<file>: <reason>".
class AssetError : public std::runtime_error {
public:
    AssetError(std::string file, std::string location, std::string reason);

    const std::string& File() const { return file_; }
    const std::string& Location() const { return location_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string file_;
    std::string location_;
    std::string reason_;
};

}  // namespace hm
