#include "engine/app/LaunchOptions.h"

namespace engine {

LaunchOptions& LaunchOptions::current() {
    static LaunchOptions options;
    return options;
}

std::optional<LaunchOptions::Start> LaunchOptions::parseStart(std::string_view text) {
    if (text == "splash") return Start::Splash;
    if (text == "game") return Start::Game;
    return std::nullopt;
}

std::string_view LaunchOptions::startName(Start start) {
    return start == Start::Game ? "game" : "splash";
}

}  // namespace engine
