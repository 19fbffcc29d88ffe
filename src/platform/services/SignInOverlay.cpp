#include "platform/services/SignInOverlay.h"

#include "platform/core/Engine.h"
#include "platform/services/LocalGameStore.h"
#include "platform/services/OverlayBuilder.h"
#include "platform/ui/Button.h"

namespace engine {

SignInOverlay::SignInOverlay(Engine& engine, LocalGameStore& store) : store_(store) {
    auto& root = overlay::canvas(engine, "SignInOverlay", overlay::SortingOrder + 1);
    root_ = &root;
    auto& dim = overlay::backdrop(root, "signInDim", {0, 0, 0, 0.6f});
    auto& card = overlay::panel(dim, "signInPanel", {0, 0}, {860, 640}, {0.97f, 0.97f, 0.97f, 1});
    overlay::label(card, "signInTitle", "使用商店账号登录", {0, 190}, {780, 120}, 56, {0.1f, 0.1f, 0.1f, 1});
    auto& signIn = overlay::button(card, "signInBtn", "登录", {0, 10}, {600, 140}, {0.1f, 0.65f, 0.35f, 1});
    auto& cancel = overlay::button(card, "signInCancelBtn", "取消", {0, -180}, {600, 120}, {0.55f, 0.55f, 0.58f, 1});
    signIn.addListener(this, [this] { store_.confirmSignIn(); });
    cancel.addListener(this, [this] { store_.cancelSignIn(); });
    root.setActive(store.signInOpen());
    store_.setView(this);
}


void SignInOverlay::setOpen(bool open) {
    if (root_) root_->setActive(open);
}

} // namespace engine
