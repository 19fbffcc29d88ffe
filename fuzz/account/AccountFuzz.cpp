// Any bytes as the store's remembered-account file: no account, or one with an object id that
// the store writes back and reads again unchanged.
#include "platform/services/LocalGameStore.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto user = engine::LocalGameStore::parseAccount(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!user) return 0;
    if (user->objectId.empty()) __builtin_trap();
    auto again = engine::LocalGameStore::parseAccount(engine::LocalGameStore::accountText(*user));
    if (!again || again->objectId != user->objectId || again->name != user->name) __builtin_trap();
    return 0;
}
