// EventTouch: one touch event as listeners receive it: its phase (began, moved, ended or
// cancelled) and the touches it concerns. Several fingers that change in the same way at
// the same moment come in one event. It lives only while it is being dispatched; keep the
// touches (they are reference counted), not the event.
#pragma once

#include <vector>

#include "engine/events/Touch.h"

namespace engine {

class EventTouch {
public:
    enum class EventCode { Began, Moved, Ended, Cancelled };

    EventTouch(EventCode eventCode, std::vector<Touch*> eventTouches)
        : code(eventCode), touches(std::move(eventTouches)) {}

    EventCode getEventCode() const { return code; }
    const std::vector<Touch*>& getTouches() const { return touches; }

private:
    EventCode code;
    std::vector<Touch*> touches;  // not retained: the dispatcher holds them while it runs
};

}  // namespace engine
