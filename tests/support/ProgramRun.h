#pragma once
// Runs the real program (HM_PROGRAM, defined by the test target) as a user would.
#include <array>
#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace hm::test {

struct ProgramResult {
    int code;
    std::string output;  // stdout and stderr together
};

// `env` is put before the program on the shell's command line ("SDL_VIDEODRIVER=offscreen").
inline ProgramResult RunProgram(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " " + std::string(HM_PROGRAM) + " " + args + " 2>&1";
    ProgramResult r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace hm::test
