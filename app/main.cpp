// The hollowmere program: its phases, in order (app/Program.h).
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"

int main(int argc, char** argv) {
    using namespace hm::app;
    Configuration config = Configure(std::vector<std::string>(argv + 1, argv + argc));
    if (config.exitCode) return *config.exitCode;
    const Options& o = config.options;
    RegisterProgramTypes();

    Session session;
    if (!OpenServices(o, argv[0], config.replay, session)) return 1;
    if (o.checkLevels) return CheckLevels(o, session);

    auto game = std::make_unique<Game>();
    if (!LoadGame(o, session, *game)) return 1;
    LoopResult loop = Loop(o, session, *game);
    const int code = Report(o, session, *game, loop);
    Close(game, session);
    return code;
}
