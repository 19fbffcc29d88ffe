#pragma once

namespace hopspire {

// Base of every record that travels on the event bus.
class BaseData {
public:
    virtual ~BaseData() = default;
};

} // namespace hopspire
