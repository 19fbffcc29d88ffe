#pragma once
#include "core/BaseData.h"

#include <functional>
#include <memory>

namespace hopspire {

// One registration on the bus: who listens (by identity) and what to call.
class EventData : public BaseData {
public:
    // The payload is null for the events that carry none.
    using eventCall = std::function<void(BaseData*)>;

    const void* target = nullptr;
    eventCall callFun;

    static std::shared_ptr<EventData> create(const void* target, eventCall callFun);
};

} // namespace hopspire
