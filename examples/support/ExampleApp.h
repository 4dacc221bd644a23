// ExampleApp: the frame around every example program. It reads the command line, sets up
// the resource root, the render view and the art density, makes a GLES 3 frame — headless
// through EGL when a PNG is asked for, else an SDL window — builds the example's scene,
// runs its frames and writes the PNG of the last one. It takes no input and plays no sound;
// the game's own host does that.
//
// Every example is designed for a 1440 × 810 unit area (shown whole, ShowAll) and uses the
// 2/3-density art (graphics/2.0, content scale 2/3), so its default 960 × 540 frame shows
// the art pixel for pixel; other frame sizes scale the picture.
//
//   engine::Scene* createScene();  // the example's scene, autoreleased; null on failure
//   int main(int argc, char** argv) {
//       return examples::runExample(argc, argv, {"sprite_sheet", "sprites from sheet frames", createScene});
//   }
//
// Command line:
//   --output FILE.png   draw headless and write the last frame as PNG
//   --frames N          run N frames (default 1 headless; a window runs until closed)
//   --size WxH          frame size in pixels (default 960x540)
//   --resources DIR     resource root (default: the build's Resources)
// Exit codes: 0 done, 1 the scene or the PNG failed, 2 bad command line or nowhere to draw.
#pragma once

namespace engine {
class Scene;
}

namespace examples {

// Design area of every example, in units.
inline constexpr float kDesignWidth = 1440.0f;
inline constexpr float kDesignHeight = 810.0f;
// The font every example writes with.
inline constexpr const char* kFont = "fonts/LilitaOne.ttf";

struct Example {
    const char* name;     // "sprite_sheet": the program is example-<name>
    const char* summary;  // one line for --help and the window title
    engine::Scene* (*createScene)();
};

int runExample(int argc, char** argv, const Example& example);

}  // namespace examples
