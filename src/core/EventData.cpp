/*
 * Builds a bus registration as a shared object, moving the callback into it.
 */
#include "core/EventData.h"

namespace hopspire {

std::shared_ptr<EventData> EventData::create(const void* target, eventCall callFun) {
    auto data = std::make_shared<EventData>();
    data->target = target;
    data->callFun = std::move(callFun);
    return data;
}

} // namespace hopspire
