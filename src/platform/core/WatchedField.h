#pragma once
#include "platform/core/Fields.h"

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <type_traits>
#include <utility>

namespace engine {

// A setting of a component that tells its owner when it is assigned (through the owner's
// private settingChanged, so the owner befriends this template). The physics system then looks
// only at the bodies and colliders whose settings were touched instead of comparing every
// setting before every step, and the renderer files a sprite again by its new bounds instead of
// measuring every sprite each frame. Reads as the plain value.
template <class T, class Owner>
class WatchedField {
public:
    WatchedField(Owner* owner, T value) : value_(std::move(value)), owner_(owner) {}
    WatchedField(const WatchedField&) = delete;
    WatchedField& operator=(const WatchedField& other) { return *this = other.value_; }
    WatchedField& operator=(const T& value) {
        value_ = value;
        owner_->settingChanged();
        return *this;
    }
    // Anything the plain value takes (a text literal or view for a string).
    template <class U>
        requires(!std::same_as<std::remove_cvref_t<U>, T> && !std::same_as<std::remove_cvref_t<U>, WatchedField> &&
                 std::is_assignable_v<T&, U &&>)
    WatchedField& operator=(U&& value) {
        value_ = std::forward<U>(value);
        owner_->settingChanged();
        return *this;
    }

    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }
    friend bool operator==(const WatchedField& a, const T& b) { return a.value_ == b; }
    template <class Stream>
        requires requires(Stream& out, const T& v) { out << v; }
    friend Stream& operator<<(Stream& out, const WatchedField& f) {
        out << f.value_;
        return out;
    }

private:
    // The owner may write the value in place and give the notice itself (to reuse a buffer).
    friend Owner;
    T value_;
    Owner* owner_;
};

// Templates set these fields like the plain ones; an enumeration by its number.
template <class T, class Owner>
bool readField(const nlohmann::json& j, WatchedField<T, Owner>& out, FieldContext& ctx) {
    T value = out.get();
    if constexpr (std::is_enum_v<T>) {
        int v = static_cast<int>(value);
        if (!readEnumValue(j, v, ctx)) return false;
        value = static_cast<T>(v);
    } else if (!readField(j, value, ctx)) {
        return false;
    }
    out = std::move(value);
    return true;
}

} // namespace engine
