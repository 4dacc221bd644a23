// MoveTo and MoveBy: change a node's position over a duration. Both read the node's
// position when they start and move in a straight line from there; they do not add up
// with other moves running on the same node (the latest update wins). The last step
// lands exactly on the end point.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/core/Math.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float seconds, Vec2 position);  // autoreleased

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    friend class Factory;
    MoveTo(float seconds, Vec2 position) : ActionInterval(seconds), end(position) {}
    Vec2 start;
    Vec2 end;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float seconds, Vec2 delta);  // autoreleased

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    friend class Factory;
    MoveBy(float seconds, Vec2 d) : ActionInterval(seconds), delta(d) {}
    Vec2 start;
    Vec2 delta;
};

}  // namespace engine
