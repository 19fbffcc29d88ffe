#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine::ui {

// Callbacks keyed by the object that added them, so an owner can take back exactly its
// own. Invocation runs over the list as it was when the call began; a listener removed
// by an earlier one in the same call is skipped, one added is not called until next time.
template <class... Args>
class ListenerList {
public:
    void add(const void* owner, std::function<void(Args...)> fn) {
        if (fn) entries_.push_back(std::make_shared<Entry>(Entry{owner, std::move(fn)}));
    }
    void remove(const void* owner) {
        std::erase_if(entries_, [owner](const std::shared_ptr<Entry>& e) {
            if (e->owner != owner) return false;
            e->removed = true;
            return true;
        });
    }
    void clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }
    std::size_t size() const { return entries_.size(); }
    bool has(const void* owner) const {
        for (auto& e : entries_)
            if (e->owner == owner) return true;
        return false;
    }
    void invoke(Args... args) const {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (!e->removed) e->fn(args...);
    }

private:
    struct Entry {
        const void* owner;
        std::function<void(Args...)> fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

} // namespace engine::ui
