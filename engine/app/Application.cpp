#include "engine/app/Application.h"

namespace engine {

namespace {
Application* instance = nullptr;
}  // namespace

Application* Application::getInstance() { return instance; }

// The newest object is the instance: replacing the application (the library entry called
// again) builds the new object before the old one is destroyed, and the old one's
// destructor must not clear the new one.
Application::Application() { instance = this; }

Application::~Application() {
    if (instance == this) instance = nullptr;
}

}  // namespace engine
