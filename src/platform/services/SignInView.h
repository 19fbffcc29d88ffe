#pragma once

namespace engine {

// The store's sign-in overlay; its buttons call LocalGameStore::confirmSignIn / cancelSignIn.
class SignInView {
public:
    virtual ~SignInView() = default;
    virtual void setOpen(bool open) = 0;
};

} // namespace engine
