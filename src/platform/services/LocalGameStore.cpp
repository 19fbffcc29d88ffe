#include "platform/services/LocalGameStore.h"

#include "platform/core/BoundedFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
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

// Creates the missing folders of `dir` for the owner only; folders that already exist are the
// user's and keep their mode.
void createPrivateDirs(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> missing;
    std::error_code ec;
    for (auto p = dir; !p.empty() && !std::filesystem::exists(std::filesystem::symlink_status(p, ec));
         p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) ::mkdir(it->c_str(), 0700);
}

std::string hexId(Random& random) {
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 24; ++i) id += digits[random.range(0, 16)];
    return id;
}

bool writeOwnerOnly(const std::filesystem::path& path, const std::string& text, std::string& why) {
    auto tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600); // an older file may have had wider permissions
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!ok) why = std::strerror(errno);
    ok = (::close(fd) == 0) && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(tmp.c_str());
    return ok;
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

std::optional<StoreUser> LocalGameStore::readAccount() const {
    std::error_code ec;
    auto path = accountPath();
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    std::string text, why;
    if (!BoundedFile::read(path, BoundedFile::SettingsLimit, text, why)) {
        Log::error("[local store] " + why + "; signed out");
        return std::nullopt;
    }
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("objectId") || !j["objectId"].is_string() ||
        j["objectId"].get<std::string>().empty()) {
        Log::error("[local store] " + path.string() + ": not a remembered account; signed out");
        return std::nullopt;
    }
    StoreUser u;
    u.objectId = j["objectId"].get<std::string>();
    if (auto it = j.find("name"); it != j.end() && it->is_string()) u.name = it->get<std::string>();
    return u;
}

bool LocalGameStore::writeAccount(const StoreUser& user) const {
    createPrivateDirs(dataDir_);
    std::string why;
    nlohmann::json j{{"objectId", user.objectId}, {"name", user.name}};
    if (!writeOwnerOnly(accountPath(), j.dump(2) + "\n", why)) {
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
    calls_.post([this, done] {
        if (!initialized_) return done(StoreResult<std::optional<StoreUser>>::failure(notInitialized()));
        done(StoreResult<std::optional<StoreUser>>::success(readAccount()));
    }, AnswerDelay);
}

void LocalGameStore::loginWithPermissions(const std::vector<std::string>&,
                                          std::function<void(StoreResult<StoreUser>)> done) {
    if (!done) return;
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

bool LocalGameStore::confirmSignIn() {
    if (!signInDone_) return false;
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
    std::filesystem::remove(accountPath(), ec);
}

void LocalGameStore::perFrame(Engine&) { calls_.run(); }

} // namespace engine
