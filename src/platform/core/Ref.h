#pragma once
#include <memory>
#include <type_traits>

namespace engine {

// Shared by an object and every weak reference to it; the object clears it when it goes.
struct Lifetime {
    bool alive = true;
};

// Base of everything that lives in a scene and may be referred to weakly.
class Object {
public:
    Object() : life_(std::make_shared<Lifetime>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    const std::shared_ptr<Lifetime>& lifetime() const { return life_; }
    bool alive() const { return life_->alive; }

protected:
    void markGone() { life_->alive = false; }

private:
    std::shared_ptr<Lifetime> life_;
};

// A weak reference that reads as null once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : life_(o.life_), ptr_(o.ptr_) {}

    Ref& operator=(T* p) { reset(p); return *this; }

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U> friend class Ref;
    void reset(T* p) {
        ptr_ = p;
        if (p) life_ = static_cast<const Object*>(p)->lifetime(); else life_.reset();
    }
    std::shared_ptr<Lifetime> life_;
    T* ptr_ = nullptr;
};

} // namespace engine
