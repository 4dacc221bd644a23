// AppLayer: the base of every screen. It gives each screen one lifecycle driven by the
// root scene: told before it appears, zooms (scale 5 → 1) and fades in over 0.5 s, told
// when fully in view (and switches its input on), told before it leaves, zooms out and
// fades over 0.25 s, then takes itself off the scene. Screens override the hooks; the
// transition itself is the same for all.
#pragma once

#include "engine/scene/Layer.h"

namespace mq {

class AppLayer : public engine::Layer {
public:
    ~AppLayer() override;

    virtual void layerWillAppear() {}
    virtual void layerDidAppear();
    virtual void layerWillDisappear() {}
    virtual void layerDidDisappear();
    virtual void activateEvents() {}
    virtual void deactivateEvents() {}
    virtual void animateOut();
    virtual void animateOutDone();
    virtual void animateIn();
    virtual void animateInDone();

    // Switches input off, then leaves through the out-animation.
    void removeAppLayer();
    // Leaves as removeAppLayer does while `next` comes in on the root scene at z-order 1.
    void replaceAppLayer(AppLayer* next);

    // A screen covers the window: it takes the new window size (its zooms scale about
    // the new centre). Screens override it to lay their content out again.
    void onFrameSizeChanged() override;

    std::string_view getTypeName() const override { return "AppLayer"; }

protected:
    AppLayer();
};

}  // namespace mq
