/*
 * Builds the sign-in card once, in the constructor, and afterwards only shows or hides its root
 * object. The buttons report to the store, and the store drives visibility through `setOpen`, so
 * the overlay keeps no open state of its own.
 */
#include "platform/services/SignInOverlay.h"

#include "platform/core/Engine.h"
#include "platform/services/LocalGameStore.h"
#include "platform/services/OverlayBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace engine {

namespace {

// White leaves the picture's own colours unchanged when the tint is multiplied in.
constexpr Color kPlain{1, 1, 1, 1}; // a picture is drawn untinted

// A picture when the style names one, else the style's flat colour.
void paint(SceneObject& o, const std::string& sprite, Color flat) {
    auto* image = o.getComponent<ui::Image>();
    if (!image) return;
    if (sprite.empty()) {
        image->color = flat;
    } else {
        image->setSprite(sprite);
        image->color = kPlain;
    }
}

// The button is made with its flat colour first; `paint` then swaps in the picture if the style
// names one.
ui::Button& styledButton(SceneObject& card, const std::string& name, const std::string& text, Vec2 centre, Vec2 size,
                         const std::string& sprite, Color flat, Color textColor) {
    auto& b = overlay::button(card, name, text, centre, size, flat, 52, textColor);
    paint(b.object(), sprite, flat);
    return b;
}

} // namespace

SignInOverlay::SignInOverlay(Engine& engine, LocalGameStore& store, const SignInStyle& style) : store_(store) {
    auto& root = overlay::canvas(engine, "SignInOverlay", overlay::SortingOrder + 1);
    root_ = &root;
    auto& dim = overlay::backdrop(root, "signInDim", style.dim);
    const Vec2 size{860, 640};
    auto& card = overlay::panel(dim, "signInPanel", {0, 0}, size, style.rim);
    paint(card, style.panelSprite, style.rim);
    // The inner card is 48 smaller each way (812 by 592), which leaves a rim of 24 on every side.
    // A panel picture replaces both layers.
    if (style.panelSprite.empty()) overlay::panel(card, "signInCard", {0, 0}, {size.x - 48, size.y - 48}, style.card);
    overlay::label(card, "signInTitle", "使用商店账号登录", {0, 190}, {780, 120}, 60, style.title);
    auto& signIn = styledButton(card, "signInBtn", "登录", {0, 10}, {450, 150}, style.confirmSprite, style.confirm,
                                style.buttonText);
    auto& cancel = styledButton(card, "signInCancelBtn", "取消", {0, -170}, {390, 130}, style.cancelSprite,
                                style.cancel, style.buttonText);
    signIn.addListener(this, [this] { store_.confirmSignIn(); });
    cancel.addListener(this, [this] { store_.cancelSignIn(); });
    // Takes over the store's present state, so a sign-in that was already open before this view
    // registered is shown.
    root.setActive(store.signInOpen());
    store_.setView(this);
}


void SignInOverlay::setOpen(bool open) {
    if (root_) root_->setActive(open);
}

} // namespace engine
