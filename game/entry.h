// The library entry: the one function the phone's host activity (and the desktop host)
// calls after loading the game library. It creates the application object.
#pragma once

class GameApplication;

extern "C" {
// `nativeEnv` is the host's native-interface environment; the game does not use it.
__attribute__((visibility("default"))) void pebbleHoppersMain(void* nativeEnv);
}

// The application object the entry created, or null before the first call.
GameApplication* getGameApplication();
