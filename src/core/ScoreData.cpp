/*
 * Wraps a height in a newly allocated, shared event payload.
 */
#include "core/ScoreData.h"

namespace hopspire {

std::shared_ptr<ScoreData> ScoreData::create(std::int32_t height) {
    auto data = std::make_shared<ScoreData>();
    data->height = height;
    return data;
}

} // namespace hopspire
