#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/services/SignInStyle.h"
#include "platform/services/SignInView.h"

namespace engine {

class LocalGameStore;

// The local store's sign-in screen over everything: "登录" (signInBtn) signs in, the cancel
// button (signInCancelBtn) gives up. Registers itself as the store's view.
class SignInOverlay : public EngineSystem, public SignInView {
public:
    SignInOverlay(Engine& engine, LocalGameStore& store, const SignInStyle& style = {});

    void setOpen(bool open) override;
    SceneObject* root() const { return root_.get(); }

private:
    LocalGameStore& store_;
    Ref<SceneObject> root_;
};

} // namespace engine
