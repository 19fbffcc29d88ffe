#pragma once
#include <cstdint>

namespace hopspire {

class CSJHelper;
class TapTapHelper;
class YMHelper;

// Brings up the outside services for the build's publishing channel (the root's
// SDKChannel). Everything that reaches for a wrapper skips its call while it is absent.
class SDKMgr {
public:
    enum class PublishChannel : std::int32_t { None = 0, Android = 1, IOS = 2 };

    // Reads Game::root->SDKChannel, so the root must be in the registry first.
    void Init();

    // Ad, account and analytics wrappers, created only on the Android channel; owned here
    // for the whole run. Null while absent.
    CSJHelper* CsjHelper = nullptr;
    hopspire::TapTapHelper* TapTapHelper = nullptr;
    hopspire::YMHelper* YMHelper = nullptr;
};

} // namespace hopspire
