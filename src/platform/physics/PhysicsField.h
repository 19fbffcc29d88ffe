#pragma once
#include "platform/core/Fields.h"

#include <nlohmann/json_fwd.hpp>

#include <type_traits>

namespace engine {

// A setting of a body or collider that tells its owner when it is assigned, so the physics
// system looks at the bodies and colliders whose settings were touched instead of comparing
// every setting before every step. Reads as the plain value.
template <class T, class Owner>
class PhysicsField {
public:
    PhysicsField(Owner* owner, T value) : value_(value), owner_(owner) {}
    PhysicsField(const PhysicsField&) = delete;
    PhysicsField& operator=(const PhysicsField& other) { return *this = other.value_; }
    PhysicsField& operator=(const T& value) {
        value_ = value;
        owner_->settingChanged();
        return *this;
    }

    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    T value_;
    Owner* owner_;
};

// Templates set these fields like the plain ones.
template <class T, class Owner>
bool readField(const nlohmann::json& j, PhysicsField<T, Owner>& out, FieldContext& ctx) {
    T value = out.get();
    if constexpr (std::is_enum_v<T>) {
        int v = static_cast<int>(value);
        if (!readEnumValue(j, v, ctx)) return false;
        value = static_cast<T>(v);
    } else if (!readField(j, value, ctx)) {
        return false;
    }
    out = value;
    return true;
}

} // namespace engine
