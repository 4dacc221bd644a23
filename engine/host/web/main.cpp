// The web page's program: the page hands over its query string as a command line (see
// shell.html); the desktop's options are parsed and checked as there, then the game
// starts on the canvas. The page passes on only the options it knows (shell.html);
// options that name files (screenshots, tree dumps, logs) have no place in a browser and
// are refused here too, should they come another way.
#include <emscripten.h>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/host/Cli.h"
#include "engine/host/web/WebHost.h"

extern "C" void pebbleHoppersMain(void* nativeEnv);  // the game, linked into the page

namespace {

// The page keeps running after main returns, so a failed start is told to it.
EM_JS(void, pageSaysStartFailed, (int code), {
    Module.showError("The game could not start (code " + code + "): the browser's console says why.");
});

int start(int argc, char** argv) {
    const engine::host::CliResult parsed = engine::host::parseCommandLine(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "pebble-hoppers: %s\n", parsed.error.c_str());
        return engine::host::kUsageExitCode;
    }
    const engine::host::HostOptions& options = parsed.options;
    if (options.help || options.log || options.script || options.stats || options.resources || options.writable ||
        options.levelFile || !options.screenshots.empty() || !options.dumpTrees.empty() || options.audioOut) {
        std::fprintf(stderr,
                     "pebble-hoppers: the page takes none of the options that name files (screenshot, dump-tree, "
                     "log, script, resources, writable, level-file, audio-out) nor stats or help; they are for the "
                     "desktop program\n");
        return engine::host::kUsageExitCode;
    }
    return engine::host::startWebHost(options, pebbleHoppersMain);
}

}  // namespace

int main(int argc, char** argv) {
    const int code = start(argc, argv);
    if (code != 0) pageSaysStartFailed(code);
    return code;
}
