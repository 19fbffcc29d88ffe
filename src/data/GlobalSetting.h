#pragma once

namespace hopspire {

// The player's settings, part of the save record.
class GlobalSetting {
public:
    // The play clock stands still while this is set (a settings or ad layer is open).
    bool isPause = false;
    // Receives the on-state of the music toggle: true means audible.
    bool isMusicOff = false;
    // Same for the effects toggle.
    bool isSoundOff = false;
    // The guide has been closed once.
    bool isGuideEnd = false;

    void Reset() { *this = GlobalSetting(); }

    bool operator==(const GlobalSetting&) const = default;
};

} // namespace hopspire
