/*
 * Checks the loading of the service settings file and the separate search for the client token.
 * The settings tests start from the shipped JSON, break one thing at a time and expect an error
 * that gives the path of the broken value. The token tests swap the process environment for a map
 * and write token files into a temporary directory, then look at which source won and what was
 * logged. Throughout, the token must stay out of the log and out of the shipped file.
 */
#include "platform/core/Log.h"
#include "platform/services/ServiceSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <concepts>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

using namespace engine;
using ::testing::HasSubstr;

namespace {

// Forty letters and digits, the form the token search accepts. The bad cases below cut it to 39
// characters or put a symbol in the last place.
const std::string Token = "Tk9aQ7bC3dE5fG1hJ2kL4mN6pR8sT0uVwXyZ1a2B";

// The secret has no text form at all.
template <class T>
concept Streamable = requires(std::ostream& o, const T& t) { o << t; };
// These are checked at compile time: a stream operator or an implicit string conversion added to
// Secret stops this test from building, before a token could slip into a log line.
static_assert(!Streamable<Secret>);
static_assert(!std::convertible_to<Secret, std::string>);
static_assert(!std::convertible_to<Secret, std::string_view>);

// Returns the whole shipped file as text. A file that cannot be opened gives an empty string,
// which then fails the "shipped file changed" check in the test that edits it.
std::string shipped() {
    std::ifstream in(std::string(HOPSPIRE_ASSETS_DIR) + "/settings/services.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ServiceSettingsTest, ShippedFileIsValid) {
    std::string error;
    auto s = ServiceSettings::loadFile(std::string(HOPSPIRE_ASSETS_DIR) + "/settings/services.json", &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->adSlots.lift.size(), 9u);
    EXPECT_EQ(s->adSlots.quickBack.size(), 9u);
    // Two equal slot ids would each pass the length checks above, so a copied id is caught here.
    EXPECT_NE(s->adSlots.lift, s->adSlots.quickBack);
    EXPECT_EQ(s->clientId.size(), 18u);
    EXPECT_EQ(s->analyticsKey.size(), 24u);
    EXPECT_TRUE(s->clientToken.empty()) << "the shipped file never carries the token";
}

// Each case changes the shipped text and names the JSON path the error must point at.
TEST(ServiceSettingsTest, BadFilesNameTheFileAndThePath) {
    // The first occurrence of from in the shipped text is replaced by to. An expected text without
    // the file name is matched anywhere in the message.
    struct Case {
        std::string from, to, expected;
    };
    // Most edits leave the JSON well formed so that the settings check, not the JSON parser,
    // rejects them: removing clientId takes its comma along, for instance. The first case alone
    // breaks the syntax, by opening with a bracket that the closing brace does not match.
    const Case cases[] = {
        {"{", "[", "services.json: /: not valid JSON"},
        {"\"version\": 1", "\"version\": 2", "services.json: /version: expected 1"},
        {"\"lift\": \"946801234\"", "\"lift\": \"94680123\"", "/ads/slots/lift: \"94680123\" is not a slot id"},
        {"\"quickBack\": \"946805678\"", "\"quickBack\": 946805678", "/ads/slots/quickBack: expected a string"},
        {"\"clientId\": \"hs7k2m9q4x1v8b3n6p\",", "", "/store/clientId: missing"},
        {"\"clientId\"", "\"clientToken\": \"x\", \"clientId\"", "/store/clientToken: the client token does not belong"},
        {"https://hopspire", "http://hopspire", "/store/serverUrl: "},
        {"\"appKey\"", "\"appkey\"", "/analytics/appkey: unknown setting"},
        {"\"channel\": \"store\"", "\"channel\": \"Store\"", "/analytics/channel: \"Store\" is not a channel"},
    };
    const std::string base = shipped();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A fresh copy for each case keeps the edits from piling up, so the error can only come
        // from this one change.
        auto text = base;
        auto at = text.find(c.from);
        // Stops here if the text to edit is gone; replace() would throw when given npos as its
        // position.
        ASSERT_NE(at, std::string::npos) << "the shipped file changed: " << c.from;
        text.replace(at, c.from.size(), c.to);
        std::string error;
        EXPECT_FALSE(ServiceSettings::parse(text, "services.json", &error));
        EXPECT_THAT(error, HasSubstr(c.expected));
    }
    std::string error;
    // An array is valid JSON, so this reaches the check of the root's type, unlike the mismatched
    // bracket above.
    EXPECT_FALSE(ServiceSettings::parse("[]", "services.json", &error));
    EXPECT_EQ(error, "services.json: /: expected an object");
    EXPECT_FALSE(ServiceSettings::parse(R"({"version": 1, "ads": 3})", "services.json", &error));
    EXPECT_EQ(error, "services.json: /ads: expected an object");
}

TEST(ServiceSettingsTest, LoadLogsOneErrorLineForAMissingFile) {
    LogCapture log;
    Log::setConsole(false);
    // The lookup answers null for every name, so a token set on the developer's machine cannot
    // affect the result. The console is off only around the call; the capture still receives the
    // line.
    auto s = ServiceSettings::load("/nonexistent/services.json", {[](const char*) -> const char* { return nullptr; }});
    Log::setConsole(true);
    EXPECT_FALSE(s);
    ASSERT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("service settings: /nonexistent/services.json: /: cannot be read"));
}

// Gives each test an empty directory, a map that stands for the environment and a log capture.
// Tests fill env and write files, then call findClientToken(sources(...)).
class TokenTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::map<std::string, std::string> env;
    LogCapture log;

    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files, and
        // the removal clears leftovers from an earlier process with the same id.
        dir = std::filesystem::temp_directory_path() / ("hopspire_token_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Builds the lookup and the optional token file. Without an argument the path is empty, and
    // the search goes on to the config file. The lookup reads env when called and returns a
    // pointer into the map, valid until that entry changes.
    ServiceSettings::TokenSources sources(std::filesystem::path file = {}) {
        return {[this](const char* name) -> const char* {
                    auto it = env.find(name);
                    return it == env.end() ? nullptr : it->second.c_str();
                },
                std::move(file)};
    }
    std::filesystem::path writeToken(const std::filesystem::path& p, const std::string& text, int mode) {
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is written
        // before chmod sets the exact mode, which the umask does not alter.
        std::ofstream(p) << text;
        ::chmod(p.c_str(), mode);
        return p;
    }
    // Copies the characters while use() is still running, so the test never holds a view into the
    // secret.
    std::string revealed(const Secret& s) {
        std::string out;
        s.use([&](std::string_view v) { out = v; });
        return out;
    }
    // Searching for the first 12 characters also catches a shortened token, and the 39-character
    // variants, which share that beginning.
    void expectNoTokenInLog() {
        for (auto& l : log.lines()) EXPECT_THAT(l.text, ::testing::Not(HasSubstr(Token.substr(0, 12))));
    }
};

TEST_F(TokenTest, SourcesInOrder) {
    // The blanks and the newline around the token must be trimmed, as revealed() is compared with
    // the bare token.
    auto explicitFile = writeToken(dir / "explicit", "  " + Token + "\n", 0600);
    env["XDG_CONFIG_HOME"] = (dir / "xdg").string();
    // A different valid token, 40 times x, shows when the config file has supplied the result. The
    // sources are then taken away one by one so that the next in order has to answer.
    writeToken(dir / "xdg/hopspire/token", std::string(40, 'x'), 0600);

    env[ServiceSettings::TokenVariable] = Token;
    EXPECT_EQ(revealed(ServiceSettings::findClientToken(sources(explicitFile))), Token) << "the variable first";
    env.erase(ServiceSettings::TokenVariable);
    EXPECT_EQ(revealed(ServiceSettings::findClientToken(sources(explicitFile))), Token) << "then the given file";
    EXPECT_EQ(revealed(ServiceSettings::findClientToken(sources())), std::string(40, 'x')) << "then the config file";
    env.erase("XDG_CONFIG_HOME");
    env["HOME"] = (dir / "home").string();
    writeToken(dir / "home/.config/hopspire/token", Token, 0600);
    EXPECT_EQ(revealed(ServiceSettings::findClientToken(sources())), Token) << "~/.config without XDG_CONFIG_HOME";
    EXPECT_FALSE(log.contains("warning")) << "a usable token needs no warning";
}

TEST_F(TokenTest, MissingOrBadTokensWarnOnceWithoutTheValue) {
    // An unset variable or fileText means that source does not exist, which differs from an empty
    // file. usable tells whether a token must come back despite the warning: mode 0644 is
    // reported, yet the token is still used.
    struct Case {
        const char* name;
        std::optional<std::string> variable;
        std::optional<std::string> fileText;
        int fileMode;
        bool usable;
        std::string warning;
    };
    const Case cases[] = {
        {"nothing anywhere", std::nullopt, std::nullopt, 0600, false, "no client token: set HOPSPIRE_CLIENT_TOKEN"},
        {"short variable", Token.substr(0, 39), std::nullopt, 0600, false,
         "the client token in HOPSPIRE_CLIENT_TOKEN is not 40 letters and digits"},
        {"variable with a symbol", Token.substr(0, 39) + "!", std::nullopt, 0600, false, "is not 40 letters"},
        {"empty file", std::nullopt, "", 0600, false, "does not hold 40 letters and digits"},
        {"file readable by others", std::nullopt, Token, 0644, true, "is readable by other users"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // With the map empty there is no HOME or XDG_CONFIG_HOME either, so the search cannot
        // reach a real user's config file.
        env.clear();
        if (c.variable) env[ServiceSettings::TokenVariable] = *c.variable;
        std::filesystem::path file;
        if (c.fileText) file = writeToken(dir / "token", *c.fileText, c.fileMode);
        auto s = ServiceSettings::findClientToken(sources(file));
        EXPECT_EQ(!s.empty(), c.usable);
        // Exactly one line also rules out a second warning from a later source.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_THAT(log.lines()[0].text, HasSubstr(c.warning));
        EXPECT_THAT(log.lines()[0].text, HasSubstr("warning: "));
        expectNoTokenInLog();
        std::filesystem::remove(dir / "token");
    }
}

} // namespace
