#pragma once
#include "platform/core/Component.h"

#include <string>

namespace hopspire {

class BaseData;

// The component at the root of every unit template: the pool's uniform lifecycle. A unit
// is issued again and again, so its set-up must be repeatable.
class BaseUnit : public engine::Component {
public:
    // The tag the pool created the unit under.
    std::string unitTag;

    // Issued by the pool: activate, apply the payload, register listeners.
    virtual void onCreate(BaseData* data);
    // Back to the pool: deactivate, remove listeners.
    virtual void onRemove();
    virtual void updateUnit(BaseData* data);
    virtual void addListener();
    virtual void removeListener();
};

} // namespace hopspire
