/*
 * Renders users as a plain one-line text and profiles as compact JSON, with the library escaping
 * the strings.
 */
#include "platform/services/StoreUser.h"

#include <nlohmann/json.hpp>

namespace engine {

std::string StoreUser::toString() const {
    return "StoreUser{objectId=" + objectId + ", name=" + name + "}";
}

std::string StoreProfile::toJson() const {
    return nlohmann::json{{"objectId", objectId}, {"name", name}, {"avatar", avatar}}.dump();
}

} // namespace engine
