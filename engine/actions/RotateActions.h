// RotateTo and RotateBy: turn a node about z over a duration, in degrees, clockwise
// positive like the node's rotation. RotateTo goes straight from the rotation the node has
// when the action starts to the given value, without wrapping: from 350 to 10 it turns
// back through 340 degrees, because callers set the world to given angles.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float seconds, float degrees);  // autoreleased

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    friend class Factory;
    RotateTo(float seconds, float degrees) : ActionInterval(seconds), end(degrees) {}
    float start = 0.0f;
    float end;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float seconds, float deltaDegrees);  // autoreleased

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    friend class Factory;
    RotateBy(float seconds, float degrees) : ActionInterval(seconds), delta(degrees) {}
    float start = 0.0f;
    float delta;
};

}  // namespace engine
