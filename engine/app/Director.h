// Director: owns the frame loop. `stepFrame(dt)` runs one frame in a fixed order: queued
// input is dispatched, actions advance, per-frame updates run, the running scene is drawn
// camera by camera, the autorelease pool is drained. It also holds the running scene,
// the render view, the frame interval, the content scale factor and the statistics flag.
// It does not own a window or a clock of its own: the host drives it.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class EventDispatcher;
class GLView;
class Renderer;
class Scene;

class Director {
public:
    static Director& getInstance();

    // The render view, retained while it is set (the game creates it autoreleased and
    // hands it over); null forgets it.
    GLView* getOpenGLView() const { return view; }
    void setOpenGLView(GLView* glView);

    // The renderer the frames draw into; null draws nothing (not owned).
    void setRenderer(Renderer* r) { renderer = r; }
    Renderer* getRenderer() const { return renderer; }

    void setDisplayStats(bool show) { displayStats = show; }
    bool isDisplayStats() const { return displayStats; }
    // Seconds between frames the host should aim for (default 1/60).
    void setAnimationInterval(float seconds) { animationInterval = seconds; }
    float getAnimationInterval() const { return animationInterval; }
    // Pixels of art per design unit; also read by textures.
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const;

    // Design size of the window (from the render view's design resolution), and the
    // part of it that is visible, with its origin.
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // The running scene is retained until replaced. The first scene enters at once;
    // replaceScene makes the old scene exit at once and keeps it alive until the end of
    // the frame, so a callback that replaces its own scene returns into a live tree.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene; }

    // One frame; nothing happens while the frame loop is stopped. A dt that is negative
    // or not finite counts as 0.
    void stepFrame(float dt);
    void stopAnimation() { animating = false; }
    void startAnimation() { animating = true; }
    bool isAnimating() const { return animating; }
    uint64_t getTotalFrames() const { return totalFrames; }
    // dt of the last frame stepped, in seconds.
    float getDeltaTime() const { return lastDeltaTime; }

    EventDispatcher& getEventDispatcher();

    // Tells every node of the running scene, parents before children, that the render
    // view's frame changed size (Node::onFrameSizeChanged). The render view calls it
    // when its frame changes; nodes added or removed by a handler during the walk are
    // not told again.
    void frameSizeChanged();

    // Ends the running scene, drops every action, scheduled update and listener, drains
    // the pool and forgets the view and renderer: a clean slate for the next test or run.
    void reset();

private:
    Director() = default;
    GLView* view = nullptr;  // retained
    Renderer* renderer = nullptr;
    Scene* runningScene = nullptr;
    float animationInterval = 1.0f / 60.0f;
    bool displayStats = false;
    bool animating = true;
    uint64_t totalFrames = 0;
    float lastDeltaTime = 0.0f;
};

}  // namespace engine
