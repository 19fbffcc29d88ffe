/*
 * Plays one named clip at a time on an object. The clips come once from the asset or through
 * addClip; Rewind picks one and wakes the update hook, and update samples it and then sends the
 * events passed since the last sample. A handler may start or stop clips or destroy this
 * component, so update works from local copies and checks its state again around the events.
 */
#include "platform/anim/Animation.h"

#include "platform/anim/AnimationAsset.h"
#include "platform/assets/AssetLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <cmath>

namespace engine {

void Animation::loadClips() {
    if (loaded_) return;
    // Set before anything can fail, so a missing loader or a bad asset is reported once and not on
    // every later Play.
    loaded_ = true;
    if (asset.empty()) return;
    auto* loader = engine().system<AssetLoader>();
    if (!loader) {
        Log::error("animation on \"" + object().path() + "\": no asset loader for \"" + asset + "\"");
        return;
    }
    auto a = std::dynamic_pointer_cast<AnimationAsset>(loader->loadNow(asset));
    if (!a) return; // the loader has said why
    // emplace keeps an existing entry, so a clip given to addClip before loading wins over the
    // asset's clip of the same name.
    for (auto& [name, c] : a->clips) clips_.emplace(name, c);
}

void Animation::awake() { loadClips(); }

void Animation::start() {
    loadClips();
    if (playAutomatically && !clip.empty() && !playing_) Play();
}

void Animation::addClip(std::shared_ptr<const AnimationClip> c, std::string name) {
    if (!c) return;
    if (name.empty()) name = c->name;
    clips_[name] = std::move(c);
}

const AnimationClip* Animation::findClip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

bool Animation::Play() {
    if (clip.empty()) {
        Log::error("animation on \"" + object().path() + "\": no default clip to play");
        return false;
    }
    return Play(clip);
}

bool Animation::Play(std::string_view name) {
    loadClips();
    if (IsPlaying(name)) return true;
    return Rewind(name);
}

bool Animation::Rewind(std::string_view name) {
    loadClips();
    const AnimationClip* c = findClip(name);
    if (!c) {
        Log::error("animation on \"" + object().path() + "\": no clip \"" + std::string(name) + "\"");
        return false;
    }
    playing_ = c;
    playingName_ = std::string(name);
    time_ = 0;
    // Puts the last sample before time 0, so that an event right at the start is still ahead.
    lastSampled_ = ClipBeforeStart;
    wakeFor(UpdateHook);
    return true;
}

void Animation::Stop() {
    playing_ = nullptr;
    playingName_.clear();
    time_ = 0;
}

void Animation::update(float dt) {
    if (!playing_) {
        // Nothing to play until Play or Rewind wakes it (a crumbling ledge's clip).
        restFrom(UpdateHook);
        return;
    }
    const AnimationClip* c = playing_;
    const float len = c->length;
    const float from = lastSampled_;
    time_ += dt;
    Ref<Component> self(this);
    auto fire = [&](float a, float b) {
        for (auto& e : c->eventsBetween(a, b)) {
            if (!self) return;
            dispatchAnimationEvent(object(), e);
        }
    };
    // A looping clip of zero length takes the path below instead and ends at its first update,
    // which also avoids dividing by zero.
    if (c->loop && len > 0) {
        c->sample(object(), std::fmod(time_, len));
        int pass = from < 0 ? 0 : static_cast<int>(std::floor(from / len));
        float localFrom = from < 0 ? ClipBeforeStart : from - static_cast<float>(pass) * len;
        // Sends the events pass by pass. With a length of 2, a last sample at 1.5 and time now
        // 4.5, it covers 1.5 to 2, then a whole pass, then the start up to 0.5. The guard caps one
        // update at 1000 passes.
        for (int guard = 0; guard < 1000; ++guard) {
            float rest = time_ - static_cast<float>(pass) * len;
            fire(localFrom, std::min(rest, len));
            if (rest <= len || !self || playing_ != c) break;
            ++pass;
            localFrom = ClipBeforeStart;
        }
        if (self && playing_ == c) lastSampled_ = time_;
        return;
    }
    const bool ended = time_ >= len;
    c->sample(object(), std::min(time_, len));
    if (ended) {
        // Stopped before the events run, so a handler may start another clip.
        Stop();
    } else {
        lastSampled_ = time_;
    }
    fire(from, std::min(ended ? len : time_, len));
}

} // namespace engine
