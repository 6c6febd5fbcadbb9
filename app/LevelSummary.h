#pragma once
#include <string>
#include <vector>

#include "app/LevelReport.h"

namespace hm::app {

// The rows of a --levels run and their total as JSON, for whoever reads the run afterwards (a chart,
// a tuning script): the same figures the printed lines show, unrounded.
std::string LevelSummaryJson(const std::vector<LevelResult>& rows, const std::string& gameState);

// --summary-json FILE: tried when the run starts, so that a path that cannot be written is refused
// before any level is played, and written when it ends, whole or not at all: the text goes to a file
// beside it first and is renamed over it, so a summary already there survives a run that dies.
class LevelSummaryFile {
public:
    LevelSummaryFile() = default;
    LevelSummaryFile(const LevelSummaryFile&) = delete;
    LevelSummaryFile& operator=(const LevelSummaryFile&) = delete;
    ~LevelSummaryFile();

    // False, with `why` naming the file and the reason, when it cannot be written.
    bool Open(const std::string& path, std::string& why);
    bool Write(const std::vector<LevelResult>& rows, const std::string& gameState, std::string& why);

private:
    std::string path_;
    bool madeEmpty_ = false;  // Open created the file; it goes again unless Write fills it
    bool written_ = false;
};

}  // namespace hm::app
