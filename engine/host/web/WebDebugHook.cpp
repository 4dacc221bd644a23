#include "engine/host/web/WebDebugHook.h"

#include <emscripten.h>

#include <string>

#include "engine/app/Director.h"
#include "engine/host/TreeDump.h"
#include "engine/host/web/WebHost.h"
#include "engine/scene/Scene.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE double pebbleWebFrames() { return static_cast<double>(engine::host::webHostFrames()); }

EMSCRIPTEN_KEEPALIVE double pebbleWebDrawnFrames() {
    return static_cast<double>(engine::Director::getInstance().getTotalFrames());
}

EMSCRIPTEN_KEEPALIVE int pebbleWebFinished() { return engine::host::webHostFinished() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const char* pebbleWebSceneTree() {
    static std::string tree;
    tree = engine::host::dumpTree(engine::Director::getInstance().getRunningScene());
    return tree.c_str();
}

}
