#pragma once

namespace hopspire {

// A place for platform-specific start-up work, picked by the platform manager.
class BasePlat {
public:
    virtual ~BasePlat() = default;
    virtual void init();
};

} // namespace hopspire
