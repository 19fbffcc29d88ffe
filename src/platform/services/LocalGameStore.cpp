/*
 * Keeps sign-in state in two places: the account file says who is signed in, and a held callback,
 * signInDone_, says that a sign-in is open. Queries read the file afresh when their answer falls
 * due, so no account is cached in memory. loginWithPermissions parks its callback until
 * confirmSignIn or cancelSignIn takes it, and answers go through calls_, which perFrame runs.
 */
#include "platform/services/LocalGameStore.h"

#include "platform/core/BoundedFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"
#include "platform/services/SignInView.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace engine {

namespace {

// Builds 24 hex digits. It relies on range leaving out its upper bound, since index 16 would pick
// the string's terminating zero.
std::string hexId(Random& random) {
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 24; ++i) id += digits[random.range(0, 16)];
    return id;
}

} // namespace

LocalGameStore::LocalGameStore(Engine& engine, std::filesystem::path dataDir)
    : engine_(engine), dataDir_(std::move(dataDir)), calls_(engine) {}

void LocalGameStore::initialize(const StoreConfig& config) {
    if (config.clientId.empty()) Log::error("[local store] initialise: the client id is empty");
    initialized_ = true;
}

StoreError LocalGameStore::notInitialized() const {
    return {true, StoreError::NotInitialized, "the store's account service was not initialised"};
}

std::optional<StoreUser> LocalGameStore::parseAccount(std::string_view text) {
    // With exceptions switched off, malformed text comes back as a discarded value instead of
    // throwing, so a damaged file just reads as no account.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto id = j.find("objectId");
    if (id == j.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
    StoreUser u;
    u.objectId = id->get<std::string>();
    // The name is optional: {"objectId":"ab12"}, or a name that is a number, still gives a user,
    // with the name left unset.
    if (auto it = j.find("name"); it != j.end() && it->is_string()) u.name = it->get<std::string>();
    return u;
}

std::string LocalGameStore::accountText(const StoreUser& user) {
    return nlohmann::json{{"objectId", user.objectId}, {"name", user.name}}.dump(2) + "\n";
}

std::optional<StoreUser> LocalGameStore::readAccount() const {
    std::error_code ec;
    auto path = accountPath();
    // A missing file is the normal signed-out state and is not logged, unlike an unreadable or
    // malformed one.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    std::string text, why;
    if (!BoundedFile::read(path, BoundedFile::SettingsLimit, text, why)) {
        Log::error("[local store] " + why + "; signed out");
        return std::nullopt;
    }
    auto user = parseAccount(text);
    if (!user) Log::error("[local store] " + path.string() + ": not a remembered account; signed out");
    return user;
}

bool LocalGameStore::writeAccount(const StoreUser& user) const {
    std::string why;
    if (!PrivateFiles::write(accountPath(), accountText(user), why)) {
        Log::error("[local store] cannot remember the account in " + accountPath().string() + ": " + why);
        return false;
    }
    return true;
}

namespace {
StoreError timedOut() { return {true, StoreError::NetworkTimeout, "the store did not answer in time"}; }
} // namespace

void LocalGameStore::getCurrentUser(std::function<void(StoreResult<std::optional<StoreUser>>)> done) {
    if (!done) return;
    if (faults_.storeTimeout) {
        calls_.post([done] { done(StoreResult<std::optional<StoreUser>>::failure(timedOut())); },
                    LocalServiceFaults::TimeoutSeconds);
        return;
    }
    // Initialisation is checked when the answer falls due, so an initialize call made during the
    // delay still counts. Being signed out is a success with an empty user here, while
    // fetchProfile reports it as NotSignedIn.
    calls_.post([this, done] {
        if (!initialized_) return done(StoreResult<std::optional<StoreUser>>::failure(notInitialized()));
        done(StoreResult<std::optional<StoreUser>>::success(readAccount()));
    }, AnswerDelay);
}

void LocalGameStore::loginWithPermissions(const std::vector<std::string>&,
                                          std::function<void(StoreResult<StoreUser>)> done) {
    if (!done) return;
    // The checks run in order, so a missing initialize wins over a time-out, and a time-out over a
    // failed sign-in. None of these early answers opens the view or touches a sign-in already
    // open.
    if (!initialized_) {
        calls_.post([this, done] { done(StoreResult<StoreUser>::failure(notInitialized())); });
        return;
    }
    if (faults_.storeTimeout) {
        calls_.post([done] { done(StoreResult<StoreUser>::failure(timedOut())); }, LocalServiceFaults::TimeoutSeconds);
        return;
    }
    if (faults_.signInFailed) {
        calls_.post([done] {
            // False and 0 mark a failure outside the store's own errors; the other failures here
            // carry true and a StoreError code.
            done(StoreResult<StoreUser>::failure({false, 0, "the sign-in service could not be reached"}));
        }, AnswerDelay);
        return;
    }
    if (signInDone_) {
        calls_.post([done] {
            done(StoreResult<StoreUser>::failure({true, StoreError::SignInBusy, "a sign-in is already open"}));
        });
        return;
    }
    signInDone_ = std::move(done);
    if (view_) view_->setOpen(true);
}

void LocalGameStore::closeSignIn() {
    signInDone_ = nullptr;
    if (view_) view_->setOpen(false);
}

// Returns whether a sign-in was open, not whether it succeeded: a refusal and a failed save also
// return true.
bool LocalGameStore::confirmSignIn() {
    if (!signInDone_) return false;
    // Taken out before closeSignIn, which clears the member and would lose the callback. A new
    // sign-in can then open before this answer arrives.
    auto done = std::move(signInDone_);
    closeSignIn();
    if (faults_.signInRefused) {
        calls_.post([done] {
            done(StoreResult<StoreUser>::failure({true, StoreError::SignInRefused, "the store refused the sign-in"}));
        }, AnswerDelay);
        return true;
    }
    StoreUser user;
    user.objectId = hexId(engine_.random());
    user.name = "玩家" + user.objectId.substr(0, 4);
    // Saved before success is posted, so a getCurrentUser made from the callback finds the
    // account.
    if (!writeAccount(user)) {
        calls_.post([done] {
            done(StoreResult<StoreUser>::failure({true, StoreError::NotSignedIn, "the account could not be saved"}));
        }, AnswerDelay);
        return true;
    }
    calls_.post([done, user] { done(StoreResult<StoreUser>::success(user)); }, AnswerDelay);
    return true;
}

bool LocalGameStore::cancelSignIn() {
    if (!signInDone_) return false;
    auto done = std::move(signInDone_);
    closeSignIn();
    calls_.post([done] {
        done(StoreResult<StoreUser>::failure({true, StoreError::LoginCancelled, "login cancelled by the player"}));
    }, AnswerDelay);
    return true;
}

void LocalGameStore::fetchProfile(std::function<void(StoreResult<StoreProfile>)> done) {
    if (!done) return;
    if (faults_.storeTimeout) {
        calls_.post([done] { done(StoreResult<StoreProfile>::failure(timedOut())); }, LocalServiceFaults::TimeoutSeconds);
        return;
    }
    calls_.post([this, done] {
        if (!initialized_) return done(StoreResult<StoreProfile>::failure(notInitialized()));
        auto user = readAccount();
        if (!user) return done(StoreResult<StoreProfile>::failure({true, StoreError::NotSignedIn, "not signed in"}));
        done(StoreResult<StoreProfile>::success({user->objectId, user->name, ""}));
    }, AnswerDelay);
}

void LocalGameStore::logout() {
    std::error_code ec;
    // The error_code overload doesn't throw, so logging out with no account file does nothing.
    std::filesystem::remove(accountPath(), ec);
}

void LocalGameStore::perFrame(Engine&) { calls_.run(); }

} // namespace engine
