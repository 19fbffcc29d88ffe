#pragma once
#include <string>

namespace hopspire {

// UI layer template tags, also the keys of the layer table.
struct TLayer {
    static inline const std::string MainSceneLayer = "MainSceneLayer";
    static inline const std::string SetLayer = "SetLayer";
    static inline const std::string AdsLayer = "AdsLayer";
    static inline const std::string GuideLayer = "GuideLayer";
    static inline const std::string EnsureLayer = "EnsureLayer";
    static inline const std::string PassLayer = "PassLayer";
    static inline const std::string UseChessLayer = "UseChessLayer";
    static inline const std::string PrivacyLayer = "PrivacyLayer";
};

} // namespace hopspire
