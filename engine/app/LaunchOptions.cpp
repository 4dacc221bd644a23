/*
 * Keeps one record of start options for the process and translates start modes to and from their
 * exact, case-sensitive names.
 */
#include "engine/app/LaunchOptions.h"

namespace engine {

LaunchOptions& LaunchOptions::current() {
    static LaunchOptions options;
    return options;
}

std::optional<LaunchOptions::Start> LaunchOptions::parseStart(std::string_view text) {
    if (text == "splash") return Start::Splash;
    if (text == "start") return Start::StartPage;
    if (text == "game") return Start::Game;
    return std::nullopt;
}

std::string_view LaunchOptions::startName(Start start) {
    switch (start) {
    case Start::StartPage: return "start";
    case Start::Game: return "game";
    case Start::Splash: break;
    }
    // Splash shares this return with any value outside the enum.
    return "splash";
}

}  // namespace engine
