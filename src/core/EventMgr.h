#pragma once
#include "core/BaseData.h"
#include "core/EEvent.h"
#include "core/EventData.h"

#include <map>
#include <memory>
#include <vector>

namespace hopspire {

// The game's synchronous publish/subscribe channel. One callback per (event, target); the
// first registration wins; a send walks the live list, so changes made by callbacks show
// up in the running send.
class EventMgr {
public:
    void init();
    void addListener(EEvent evt, const void* target, EventData::eventCall fun);
    // Removing an absent registration is harmless.
    void removeListener(EEvent evt, const void* target);
    void sendEvent(EEvent evt, BaseData* data = nullptr);
    void removeAllListeners();

    // Lists stay in the map once created, even when they become empty.
    std::map<EEvent, std::vector<std::shared_ptr<EventData>>> eventDic;

private:
    EventData* _getListener(EEvent evt, const void* target);
};

} // namespace hopspire
