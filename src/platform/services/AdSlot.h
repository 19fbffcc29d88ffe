#pragma once
#include <optional>
#include <string>

namespace engine {

enum class AdOrientation { Vertical, Horizontal };

// One ad request: which slot and what the game can accept. Built with AdSlotBuilder; the
// settings not set stay empty so the network can tell "not asked for" from a value.
struct AdSlot {
    struct Size {
        float width = 0, height = 0;
    };
    std::string slotId;
    bool supportDeepLink = false;
    std::optional<Size> expressViewSize; // design units of an express (template) ad view
    std::optional<Size> imageSize;       // pixels of an accepted picture
    std::optional<std::string> userId;
    std::optional<std::string> mediaExtra;
    AdOrientation orientation = AdOrientation::Vertical;
};

// Fluent builder of a slot request, set in the order the caller needs.
class AdSlotBuilder {
public:
    AdSlotBuilder& setSlotId(std::string id) { slot_.slotId = std::move(id); return *this; }
    AdSlotBuilder& setSupportDeepLink(bool on) { slot_.supportDeepLink = on; return *this; }
    AdSlotBuilder& setExpressViewAcceptedSize(float w, float h) { slot_.expressViewSize = {{w, h}}; return *this; }
    AdSlotBuilder& setImageAcceptedSize(float w, float h) { slot_.imageSize = {{w, h}}; return *this; }
    AdSlotBuilder& setUserId(std::string id) { slot_.userId = std::move(id); return *this; }
    AdSlotBuilder& setMediaExtra(std::string extra) { slot_.mediaExtra = std::move(extra); return *this; }
    AdSlotBuilder& setOrientation(AdOrientation o) { slot_.orientation = o; return *this; }
    AdSlot build() const { return slot_; }

private:
    AdSlot slot_;
};

} // namespace engine
