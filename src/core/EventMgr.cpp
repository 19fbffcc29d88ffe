#include "core/EventMgr.h"

#include <algorithm>

namespace hopspire {

void EventMgr::init() { eventDic.clear(); }

void EventMgr::addListener(EEvent evt, const void* target, EventData::eventCall fun) {
    auto it = eventDic.find(evt);
    if (it == eventDic.end()) {
        eventDic[evt].push_back(EventData::create(target, std::move(fun)));
        return;
    }
    if (_getListener(evt, target)) return;
    it->second.push_back(EventData::create(target, std::move(fun)));
}

void EventMgr::removeListener(EEvent evt, const void* target) {
    auto it = eventDic.find(evt);
    if (it == eventDic.end()) return;
    EventData* found = _getListener(evt, target);
    if (!found) return;
    auto& list = it->second;
    auto pos = std::find_if(list.begin(), list.end(), [found](const auto& e) { return e.get() == found; });
    if (pos != list.end()) list.erase(pos);
}

void EventMgr::sendEvent(EEvent evt, BaseData* data) {
    auto it = eventDic.find(evt);
    if (it == eventDic.end()) return;
    // Map nodes are stable, so the list reference survives callbacks that register other
    // events; only removeAllListeners would pull it away, hence the re-lookup per step.
    for (std::size_t i = 0;; ++i) {
        auto cur = eventDic.find(evt);
        if (cur == eventDic.end() || i >= cur->second.size()) break;
        // Holding a copy keeps the callable alive if the callback removes its own entry.
        std::shared_ptr<EventData> entry = cur->second[i];
        if (entry && entry->callFun) entry->callFun(data);
    }
}

void EventMgr::removeAllListeners() { eventDic.clear(); }

EventData* EventMgr::_getListener(EEvent evt, const void* target) {
    auto it = eventDic.find(evt);
    if (it == eventDic.end() || it->second.empty()) return nullptr;
    for (const auto& e : it->second)
        if (e && e->target == target) return e.get();
    return nullptr;
}

} // namespace hopspire
