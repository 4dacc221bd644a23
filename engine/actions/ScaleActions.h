// ScaleTo and ScaleBy: change a node's scale over a duration, from the scale it has when
// the action starts. The uniform forms scale x, y and z together (so that 3D models keep
// their proportions); the x/y forms leave z alone. The last step lands exactly on the end
// scale.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float seconds, float scale);                 // autoreleased
    static ScaleTo* create(float seconds, float scaleX, float scaleY);  // autoreleased

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    friend class Factory;
    ScaleTo(float seconds, float x, float y, float z, bool withZ);
    float startX = 1.0f, startY = 1.0f, startZ = 1.0f;
    float endX, endY, endZ;
    bool scalesZ;  // true for the uniform form
};

class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float seconds, float factor);                  // autoreleased
    static ScaleBy* create(float seconds, float factorX, float factorY);  // autoreleased

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    friend class Factory;
    ScaleBy(float seconds, float x, float y, float z, bool withZ);
    float startX = 1.0f, startY = 1.0f, startZ = 1.0f;
    float factorX, factorY, factorZ;
    bool scalesZ;  // true for the uniform form
};

}  // namespace engine
