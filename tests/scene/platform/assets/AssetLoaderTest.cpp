/*
 * Checks how the asset loader finishes its work: queued loads complete in request order, no
 * earlier than the frame after the one they were made in, and a failed load still completes, with
 * null. Most tests queue loads on the fixture's loader, step frames by hand, then compare recorded
 * completions or captured log lines. loadNow and takePrepared are the exceptions, since they give
 * their answer without a frame being run. The last two tests build their own engine, one to poll a
 * loader constructed with false, one to change a file behind the catalog.
 */
#include "AssetTestSupport.h"

#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TextAsset.h"

#include <cctype>
#include <thread>

using namespace assets_test;
namespace fs = std::filesystem;

namespace {

const fs::path Data = fs::path(HOPSPIRE_TEST_DATA) / "assets";

// EXPECT_TRUE is used because the ASSERT macros need a void function; on failure the test is
// marked failed and goes on with an empty catalog.
engine::AssetCatalog catalogAt(const fs::path& root) {
    std::string error;
    auto c = engine::AssetCatalog::load(root, error);
    EXPECT_TRUE(c) << error;
    return c ? std::move(*c) : engine::AssetCatalog{};
}

struct SoundAsset : engine::Asset {
    std::size_t bytes = 0;
};

struct Loader : EngineFixture {
    // The engine sits in the base class, so it is fully built before this initializer adds the
    // loader to it.
    engine::AssetLoader& loader = engine.addSystem<engine::AssetLoader>(catalogAt(Data / "good"), true);
    // What completed, as "<address>@<frame>:<ok|null>", in completion order.
    std::vector<std::string> done;
    void request(const std::string& address) {
        // The address is copied into the callback because it runs frames later, when the caller's
        // string may be gone. "Tower" completing in frame 1 is recorded as "Tower@1:ok".
        loader.load(address, [this, address](std::shared_ptr<engine::Asset> a) {
            done.push_back(address + "@" + std::to_string(engine.frameCount()) + (a ? ":ok" : ":null"));
        });
    }
};

TEST_F(Loader, CompletesInRequestOrderOneFrameLaterFailuresIncluded) {
    engine::LogCapture log;
    request("Tower");
    request("Nope");
    request("lines");
    request("gone");
    request("Flag");
    EXPECT_TRUE(done.empty()) << "never inside load()";
    EXPECT_EQ(loader.pendingCount(), 5u);
    // This runs frame 0 and the next call runs frame 1, hence the "@1" in the expected entries.
    frame(); // the frame the requests were made in
    EXPECT_TRUE(done.empty());
    frame();
    EXPECT_EQ(done, (std::vector<std::string>{"Tower@1:ok", "Nope@1:null", "lines@1:ok", "gone@1:null", "Flag@1:ok"}));
    EXPECT_EQ(loader.pendingCount(), 0u);
    // Just "Nope" and "gone" fail, and each logs one error, though they still hold their places
    // between the successful loads.
    EXPECT_EQ(log.errorCount(), 2);
    EXPECT_TRUE(log.contains("asset \"Nope\": unknown address"));
    EXPECT_TRUE(log.contains("asset \"gone\": cannot read data/gone.json: no such file"));
}

TEST_F(Loader, LoadsMadeDuringAFrameOrInACompletionWaitForTheNextFrame) {
    frame();
    frame();
    // Two frames have run, so the count is 2 and the coming frame counts as the request frame.
    // Completion falls in frame 3, and "actions", requested inside that completion, falls in frame
    // 4.
    request("lines"); // between frames: made "in" frame 2
    loader.load("Flag", [this](std::shared_ptr<engine::Asset>) {
        done.push_back("Flag@" + std::to_string(engine.frameCount()));
        request("actions");
    });
    frame();
    EXPECT_TRUE(done.empty());
    frame();
    EXPECT_EQ(done, (std::vector<std::string>{"lines@3:ok", "Flag@3"}));
    frame();
    EXPECT_EQ(done.back(), "actions@4:ok");
}

TEST_F(Loader, DecodesTheBuiltInKinds) {
    std::shared_ptr<engine::TemplateAsset> tower;
    std::shared_ptr<engine::TextAsset> lines, actions;
    loader.loadAs<engine::TemplateAsset>("Tower", [&](auto a) { tower = a; });
    loader.loadAs<engine::TextAsset>("lines", [&](auto a) { lines = a; });
    loader.loadAs<engine::TextAsset>("actions", [&](auto a) { actions = a; });
    frame();
    frame();
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower->label(), "templates/Tower.json");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->text, "first line\nsecond line\n");
    ASSERT_TRUE(actions);
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // check.
    EXPECT_EQ(actions->text.rfind("{\"maps\"", 0), 0u);
}

// Each case runs through both loadNow and load, which must log the same single line. The text for
// "broken" stops at "column", so the exact column is left open.
TEST_F(Loader, FailedLoadsGiveNullAndOneLineNamingAddressAndReason) {
    const struct {
        const char* address;
        const char* line;
    } cases[] = {
        {"Nope", "asset \"Nope\": unknown address"},
        {"gone", "asset \"gone\": cannot read data/gone.json: no such file"},
        {"broken", "asset \"broken\": data/broken.json: parse error at line 2, column"},
        {"jump", "asset \"jump\": no decoder for the kind \"clip\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        engine::LogCapture log;
        EXPECT_EQ(loader.loadNow(c.address), nullptr);
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains(c.line)) << (log.lines().empty() ? "" : log.lines()[0].text);

        // Clearing the log lets the count of one below apply to the queued load alone.
        log.clear();
        bool called = false;
        // The flag becomes true only if the callback ran and received null, so one check covers
        // both.
        loader.load(c.address, [&](std::shared_ptr<engine::Asset> a) { called = !a; });
        frame();
        frame();
        EXPECT_TRUE(called);
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains(c.line));
    }
}

// Registering a new kind makes "jump" loadable, and registering "text" again replaces the decoder
// already in place.
TEST_F(Loader, RegisteredDecodersTakeOverAKind) {
    loader.registerKind("clip", [](const engine::CatalogEntry& e, std::string bytes, std::string& error) {
        if (bytes.rfind("RIFF", 0) != 0) {
            error = "not a wave file";
            // Both returns spell out the base pointer type, because a lambda with a deduced return
            // type needs them to agree.
            return std::shared_ptr<engine::Asset>{};
        }
        auto s = std::make_shared<SoundAsset>();
        s->bytes = bytes.size();
        return std::shared_ptr<engine::Asset>(s);
    });
    auto sound = std::dynamic_pointer_cast<SoundAsset>(loader.loadNow("jump"));
    ASSERT_TRUE(sound);
    // The decoder insists on a leading "RIFF", so a size of 4 means the file holds exactly those
    // four bytes.
    EXPECT_EQ(sound->bytes, 4u);

    // A decoder that says no, and one that throws, both fail the load with their reason.
    engine::LogCapture log;
    loader.registerKind("text", [](const engine::CatalogEntry&, std::string, std::string& error) {
        error = "refused";
        return std::shared_ptr<engine::Asset>{};
    });
    EXPECT_EQ(loader.loadNow("lines"), nullptr);
    EXPECT_TRUE(log.contains("asset \"lines\": refused"));
    // The return type must be written out here: a body that only throws would be deduced as
    // returning void.
    loader.registerKind("text", [](const engine::CatalogEntry&, std::string, std::string&) -> std::shared_ptr<engine::Asset> {
        throw std::runtime_error("decoder blew up");
    });
    EXPECT_EQ(loader.loadNow("lines"), nullptr);
    EXPECT_TRUE(log.contains("asset \"lines\": decoder blew up"));
}

// "lines" decodes as text, so asking for a template reports one error and hands the callback null
// instead of skipping it.
TEST_F(Loader, LoadAsOfTheWrongKindCompletesWithNull) {
    engine::LogCapture log;
    bool called = false;
    std::shared_ptr<engine::TemplateAsset> got;
    loader.loadAs<engine::TemplateAsset>("lines", [&](auto a) {
        called = true;
        got = a;
    });
    frame();
    frame();
    EXPECT_TRUE(called);
    EXPECT_FALSE(got);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("asset \"lines\""));
}

TEST_F(Loader, LoaderGoingAwayWithLoadsPendingCallsNothing) {
    bool called = false;
    {
        // The flag is declared outside this block, so the callbacks' reference would still be
        // valid if the loader's destruction ran them.
        engine::AssetLoader local(catalogAt(Data / "good"), true);
        for (int i = 0; i < 20; ++i) local.load("Tower", [&](std::shared_ptr<engine::Asset>) { called = true; });
    }
    EXPECT_FALSE(called);
}

// What a preparation made, with the thread it was made on.
struct Made : engine::Asset {
    std::string text;
    std::thread::id on;
};

// Builds a maker that uppercases the bytes and records the thread it ran on. Empty input gives
// null with a reason.
engine::AssetLoader::Maker upper() {
    return [](std::string bytes, std::string& error) -> std::shared_ptr<engine::Asset> {
        if (bytes.empty()) {
            error = "nothing to make";
            return nullptr;
        }
        auto m = std::make_shared<Made>();
        // The cast to unsigned char matters because toupper is undefined for negative values other
        // than EOF.
        for (char& c : bytes) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        m->text = std::move(bytes);
        m->on = std::this_thread::get_id();
        return m;
    };
}

TEST_F(Loader, APreparationIsMadeOffTheMainThreadAndHandedOverOnce) {
    EXPECT_FALSE(loader.takePrepared("lines"));
    loader.prepare("lines", "lines", upper());
    // True straight after prepare, with no frame run, so it does not show that the asset is
    // finished.
    EXPECT_TRUE(loader.isPrepared("lines"));
    request("Flag"); // a read beside it completes as ever
    auto got = loader.takePrepared("lines");
    ASSERT_TRUE(got);
    auto* made = dynamic_cast<Made*>(got->asset.get());
    ASSERT_TRUE(made) << got->error;
    EXPECT_EQ(made->text.substr(0, 10), "FIRST LINE");
    EXPECT_NE(made->on, std::this_thread::get_id());
    EXPECT_FALSE(loader.isPrepared("lines"));
    EXPECT_FALSE(loader.takePrepared("lines")) << "handed over once";
    frame();
    frame();
    EXPECT_EQ(done, (std::vector<std::string>{"Flag@1:ok"}));
}

// The first argument is the key a result is taken by, the second the catalog address to read. A
// failed preparation still yields a result, holding a null asset and the error text.
TEST_F(Loader, APreparationThatFailsSaysWhyAndALaterOneReplacesAnEarlier) {
    struct Case {
        const char* address;
        const char* error;
    };
    for (Case c : {Case{"Nope", "asset \"Nope\": unknown address"},
                   Case{"gone", "asset \"gone\": cannot read data/gone.json: no such file"}}) {
        loader.prepare("key", c.address, upper());
        auto got = loader.takePrepared("key");
        ASSERT_TRUE(got) << c.address;
        EXPECT_FALSE(got->asset) << c.address;
        EXPECT_EQ(got->error, c.error);
    }
    // Both use the same key: if the first survived, the result would carry the "gone" error
    // instead of a Made.
    loader.prepare("key", "gone", upper());
    loader.prepare("key", "lines", upper());
    auto got = loader.takePrepared("key");
    ASSERT_TRUE(got);
    ASSERT_TRUE(dynamic_cast<Made*>(got->asset.get())) << got->error;
    EXPECT_FALSE(loader.takePrepared("key"));
}

TEST(WindowedLoader, KeepsRequestOrderAndNeverCompletesInTheRequestFrame) {
    engine::Engine engine;
    auto& loader = engine.addSystem<engine::AssetLoader>(catalogAt(Data / "good"), false);
    std::vector<std::string> order;
    const std::vector<std::string> wanted = {"Tower", "Nope", "lines", "Flag", "actions", "BigFlag"};
    for (auto& a : wanted)
        loader.load(a, [&, a](std::shared_ptr<engine::Asset>) {
            EXPECT_GE(engine.frameCount(), 1) << a;
            order.push_back(a);
        });
    engine::Log::setConsole(false);
    // Completion may take any number of frames here, so the loop polls, sleeping briefly while
    // loads are pending. The limit of 10000 turns a stuck loader into a failed order comparison
    // rather than a hang.
    for (int i = 0; i < 10000 && loader.pendingCount() > 0; ++i) {
        engine.runFrame(1.0f / 60);
        if (loader.pendingCount() > 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    engine::Log::setConsole(true);
    EXPECT_EQ(order, wanted);
}

TEST(LoaderConfinement, AFileSwappedForAnEscapingSymlinkIsNotRead) {
    // Declared before the engine so that it is destroyed after it, and the directory outlasts the
    // loader.
    ScratchAssets files;
    auto catalog = files.catalog({{"T", R"({"name": "t"})"}});
    engine::Engine engine;
    auto& loader = engine.addSystem<engine::AssetLoader>(std::move(catalog), true);
    // Proves the file loads while it is a real one, so the later null comes from the swap. It also
    // means the second loadNow may not simply repeat this result.
    ASSERT_NE(loader.loadNow("T"), nullptr);

    // After the catalog was checked, the file becomes a link out of the root.
    fs::remove(files.dir / "templates/T.json");
    fs::create_symlink(Data / "outside.json", files.dir / "templates/T.json");
    engine::LogCapture log;
    engine::Log::setConsole(false);
    EXPECT_EQ(loader.loadNow("T"), nullptr);
    engine::Log::setConsole(true);
    EXPECT_TRUE(log.contains("asset \"T\": cannot read templates/T.json: it leads out of the asset root"));
}

} // namespace
