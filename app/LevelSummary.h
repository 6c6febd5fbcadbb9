#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "app/LevelReport.h"

namespace hm::app {

// The rows of a --levels run and their total as JSON, for whoever reads the run afterwards (a chart,
// a tuning script): the same figures the printed lines show, unrounded.
std::string LevelSummaryJson(const std::vector<LevelResult>& rows, const std::string& gameState);

// --summary-json FILE: opened when the run starts, so that a path that cannot be written is refused
// before any level is played, and written when it ends.
class LevelSummaryFile {
public:
    LevelSummaryFile() = default;
    LevelSummaryFile(const LevelSummaryFile&) = delete;
    LevelSummaryFile& operator=(const LevelSummaryFile&) = delete;
    ~LevelSummaryFile();

    // False, with `why` naming the file and the reason, when it cannot be created.
    bool Open(const std::string& path, std::string& why);
    bool Write(const std::vector<LevelResult>& rows, const std::string& gameState, std::string& why);

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace hm::app
