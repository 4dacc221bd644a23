/*
 * Converts positions between window pixels and design units through the Director's current view,
 * and queues touches on its event dispatcher. The view is looked up at each call, so a replaced
 * view takes effect at once.
 */
#include "engine/host/HostInput.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/events/EventDispatcher.h"

namespace engine::host {

namespace {
EventTouch::EventCode eventCode(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return EventTouch::EventCode::Began;
        case TouchPhase::Moved: return EventTouch::EventCode::Moved;
        case TouchPhase::Ended: return EventTouch::EventCode::Ended;
        case TouchPhase::Cancelled: return EventTouch::EventCode::Cancelled;
    }
    // A value outside the enumeration cancels the touch instead of starting one.
    return EventTouch::EventCode::Cancelled;
}
}  // namespace

bool queueWindowTouch(TouchPhase phase, int id, Vec2 windowPixel) {
    Director& director = Director::getInstance();
    const GLView* view = director.getOpenGLView();
    if (!view) return false;
    director.getEventDispatcher().queueTouch(eventCode(phase), id, view->convertWindowToDesign(windowPixel));
    return true;
}

Vec2 designToWindow(Vec2 designPoint) {
    const GLView* view = Director::getInstance().getOpenGLView();
    return view ? view->convertDesignToWindow(designPoint) : designPoint;
}

Vec2 windowCentreInDesign() {
    const GLView* view = Director::getInstance().getOpenGLView();
    if (!view) return Vec2();
    const Size frame = view->getFrameSize();
    // A frame of 1280 by 720 gives the pixel (640, 360), which the view then converts.
    return view->convertWindowToDesign(Vec2(frame.width * 0.5f, frame.height * 0.5f));
}

}  // namespace engine::host
