#pragma once
#include <string>

namespace engine {

// The account signed in at the game store.
struct StoreUser {
    std::string objectId;
    std::string name;

    // The text form the store gives its users (for log lines; holds no credential).
    std::string toString() const;
};

// The public profile of the signed-in account.
struct StoreProfile {
    std::string objectId;
    std::string name;
    std::string avatar;

    std::string toJson() const;
};

} // namespace engine
