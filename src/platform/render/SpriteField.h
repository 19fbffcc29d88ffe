#pragma once
#include "platform/core/Fields.h"

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <type_traits>
#include <utility>

namespace engine {

// A setting of a sprite that decides where and how big it is drawn (its picture, size,
// pixels per unit): assigning one tells the sprite, so the renderer files it again by its new
// bounds instead of measuring every sprite each frame. Reads as the plain value.
template <class T, class Owner>
class SpriteField {
public:
    SpriteField(Owner* owner, T value) : value_(std::move(value)), owner_(owner) {}
    SpriteField(const SpriteField&) = delete;
    SpriteField& operator=(const SpriteField& other) { return *this = other.value_; }
    SpriteField& operator=(const T& value) {
        value_ = value;
        owner_->settingChanged();
        return *this;
    }
    // Anything the plain value takes (a text literal or view for a string).
    template <class U>
        requires(!std::same_as<std::remove_cvref_t<U>, T> && !std::same_as<std::remove_cvref_t<U>, SpriteField> &&
                 std::is_assignable_v<T&, U &&>)
    SpriteField& operator=(U&& value) {
        value_ = std::forward<U>(value);
        owner_->settingChanged();
        return *this;
    }

    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }
    friend bool operator==(const SpriteField& a, const T& b) { return a.value_ == b; }
    template <class Stream>
    friend Stream& operator<<(Stream& out, const SpriteField& f) {
        out << f.value_;
        return out;
    }

private:
    friend Owner;
    T value_;
    Owner* owner_;
};

// Templates set these fields like the plain ones.
template <class T, class Owner>
bool readField(const nlohmann::json& j, SpriteField<T, Owner>& out, FieldContext& ctx) {
    T value = out.get();
    if (!readField(j, value, ctx)) return false;
    out = std::move(value);
    return true;
}

} // namespace engine
