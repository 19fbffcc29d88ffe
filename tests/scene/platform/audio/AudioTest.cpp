/*
 * Follows a sound from WAV bytes to a playing source. The helpers make silent WAV data in memory,
 * AudioClip::fromWav decodes it, and an AudioSource plays it through the AudioSystem that was
 * added to its engine. Three backends stand behind that system in turn: the silent one, whose
 * clock moves only with runFrame, one that records gains, and the SDL mixer on a dummy device. No
 * test needs real sound hardware.
 */
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A mono 16-bit PCM WAV of `seconds` of silence.
std::string wav(float seconds, int rate = 8000, int channels = 1) {
    // The added half rounds to the nearest frame, so a product that falls just short of a whole
    // number loses none. For 0.3 s at 22050 Hz this is 6615.
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * static_cast<float>(rate) + 0.5f);
    // Two bytes for each sample of each channel: 6615 stereo frames take 26460 bytes.
    const std::uint32_t data = frames * 2u * static_cast<std::uint32_t>(channels);
    std::string out;
    // WAV numbers are stored low byte first; shifting writes them that way whatever the byte order
    // of the machine.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>(v >> (8 * i))); };
    out += "RIFF";
    // Counts what follows this field: 36 more bytes of header and the samples. The whole file is
    // 44 + data bytes long.
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out += "data";
    // This size sits at bytes 40 to 43, which a test below overwrites; a change to the header
    // above would move it.
    u32(data);
    out.append(data, '\0');
    return out;
}

// Mono at 8000 Hz, the defaults of wav. A decoding fault is recorded as a test failure and gives
// null, so the calling test runs on.
std::shared_ptr<const AudioClip> clip(float seconds, const char* name = "clip") {
    std::string error;
    auto c = AudioClip::fromWav(wav(seconds), name, error);
    EXPECT_TRUE(c) << error;
    return c;
}

TEST(AudioClipTest, DecodesWavWithoutAnAudioDevice) {
    std::string error;
    auto c = AudioClip::fromWav(wav(0.3f, 22050, 2), "jump", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->name, "jump");
    EXPECT_EQ(c->frequency, 22050);
    EXPECT_EQ(c->channels, 2);
    EXPECT_NEAR(c->length, 0.3f, 1e-4f);
    // samples counts points in time, not single values, so each takes 4 bytes here: two channels
    // of 16 bits.
    EXPECT_EQ(c->pcm.size(), static_cast<std::size_t>(c->samples) * 4);

    // Nothing at all, a bare beginning, and a file cut off at byte 30, in the middle of its format
    // block.
    for (const std::string& bad : {std::string(), std::string("RIFF...."), wav(0.1f).substr(0, 30)}) {
        // Emptied so that the check below sees a message from this round and not the last.
        error.clear();
        EXPECT_EQ(AudioClip::fromWav(bad, "bad", error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

// A chunk that claims more bytes than the file holds (here 4 GB of data in a small file) is
// refused before SDL would allocate what it claims.
TEST(AudioClipTest, AChunkLongerThanTheFileIsRefusedWithoutAllocatingIt) {
    std::string lying = wav(0.01f);
    const std::uint32_t claimed = 0xFF001F02u;
    // Replaces the size of the data chunk. The file really holds 80 frames, 160 bytes of samples.
    for (int i = 0; i < 4; ++i) lying[40 + i] = static_cast<char>(claimed >> (8 * i));
    std::string error;
    EXPECT_EQ(AudioClip::fromWav(lying, "lying", error), nullptr);
    // The decimal form of 0xFF001F02. The size has to be read as unsigned, or it would come out
    // negative here.
    EXPECT_NE(error.find("\"data\") claims 4278198018 bytes"), std::string::npos) << error;
}

TEST(AudioClipTest, TheLoaderDecodesClipsByAddress) {
    // The process id keeps test runs at the same time out of each other's directory.
    auto root = std::filesystem::temp_directory_path() / ("hopspire_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "sounds");
    std::ofstream(root / "catalog.json") << R"({"assets": {"jump": {"file": "sounds/jump.wav", "kind": "clip"},
                                                          "broken": {"file": "sounds/broken.wav", "kind": "clip"}}})";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the loader reads it.
    std::ofstream(root / "sounds/jump.wav", std::ios::binary) << wav(0.25f);
    std::ofstream(root / "sounds/broken.wav", std::ios::binary) << "not a wav";
    std::string error;
    auto catalog = AssetCatalog::load(root, error);
    ASSERT_TRUE(catalog) << error;
    {
        // The engine lives in a block of its own and is gone before its files are removed.
        Engine engine{EngineConfig{}};
        auto& loader = engine.addSystem<AssetLoader>(*catalog, true);
        // Comes before the first load, because the catalog entries are of kind "clip".
        registerAudioAssets(loader);
        auto jump = std::dynamic_pointer_cast<AudioClip>(loader.loadNow("jump"));
        ASSERT_TRUE(jump);
        EXPECT_EQ(jump->name, "jump");
        EXPECT_NEAR(jump->length, 0.25f, 1e-4f);
        std::string why;
        EXPECT_EQ(loader.loadNow("broken", why), nullptr);
        EXPECT_NE(why.find("broken"), std::string::npos) << why;

        // A source names its clip by address in templates.
        SceneObject& o = engine.createObject("speaker");
        // An open build holds the component's awake back. Without it the source would wake inside
        // addComponent, before clipAddress is set; this way the clip is there as soon as endBuild
        // returns. No audio system is needed for that.
        engine.beginBuild();
        auto& src = o.addComponent<AudioSource>();
        src.clipAddress = "jump";
        engine.endBuild(o);
        ASSERT_TRUE(src.clip);
        EXPECT_EQ(src.clip->name, "jump");
    }
    std::filesystem::remove_all(root);
}

// A headless engine with the silent backend: time is game time, 1/60 s per frame.
class SilentAudioTest : public ::testing::Test {
protected:
    // create uses the engine, so engine must stay declared before audio: members are built in the
    // order of their declaration.
    SilentAudioTest() : audio(AudioSystem::create(engine, true)) {
        source = &engine.createObject("effect").addComponent<AudioSource>();
    }
    // Rounded to whole frames: 0.2 s makes 12 and 0.15 s makes 9.
    void seconds(float s) {
        int n = static_cast<int>(s * 60 + 0.5f);
        for (int i = 0; i < n; ++i) engine.runFrame(1.0f / 60);
    }
    Engine engine{EngineConfig{}};
    AudioSystem& audio;
    AudioSource* source = nullptr;
};

TEST_F(SilentAudioTest, AOneShotPlaysForItsLengthInGameTime) {
    EXPECT_STREQ(audio.backendName(), "silent");
    EXPECT_FALSE(source->isPlaying());
    // The clip lasts 0.3 s, so it still plays after 0.2 s and has ended after 0.4 s.
    source->PlayOneShot(clip(0.3f));
    EXPECT_TRUE(source->isPlaying());
    seconds(0.2f);
    EXPECT_TRUE(source->isPlaying());
    seconds(0.2f);
    EXPECT_FALSE(source->isPlaying());

    // Game time, not frames: a frozen game keeps the sound where it is.
    source->PlayOneShot(clip(0.3f));
    // With a time scale of 0 the next 60 frames add no game time, so all 0.3 s are still to come
    // when the scale returns to 1.
    engine.setTimeScale(0);
    seconds(1);
    EXPECT_TRUE(source->isPlaying());
    engine.setTimeScale(1);
    seconds(0.4f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SilentAudioTest, LoopedClipsKeepPlayingUnloopedOnesEnd) {
    source->clip = clip(0.3f, "storageKeep");
    source->loop = true;
    source->Play();
    seconds(2);
    EXPECT_TRUE(source->isPlaying());
    // time() is the place within the clip, not the total: 2 s are six full rounds and about 0.2 s
    // of the seventh.
    EXPECT_LT(source->time(), 0.3f);
    source->loop = false; // applies to the clip that plays
    // At most one clip length is left of the current round, so 0.4 s is enough for it to end.
    seconds(0.4f);
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    source->clip = nullptr;
    source->Play(); // an empty clip plays nothing
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SilentAudioTest, PauseStopsTheClockOfThatSourceOnly) {
    AudioSource& other = engine.createObject("music").addComponent<AudioSource>();
    other.clip = clip(0.5f);
    other.Play();
    source->clip = clip(0.3f);
    source->Play();
    // A one-shot beside the clip: Pause has to hold both, or isPlaying would stay true below.
    source->PlayOneShot(clip(0.3f));
    seconds(0.1f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    seconds(1);
    EXPECT_FALSE(other.isPlaying()); // its own clock ran on
    // 0.1 s of the 0.3 s were used before the pause, so 0.2 s remain: the source still plays after
    // another 0.15 s and has ended after 0.25 s.
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    seconds(0.15f);
    EXPECT_TRUE(source->isPlaying());
    seconds(0.1f);
    EXPECT_FALSE(source->isPlaying());
    source->UnPause(); // not paused: nothing happens
    EXPECT_FALSE(source->isPlaying());
}

// Times from the first Play: "storage" is replaced at 0.1 s, "jump" ends at 0.3 s and the one-shot
// at 0.5 s, so at 0.4 s only the one-shot sounds.
TEST_F(SilentAudioTest, PlayReplacesTheClipWhileOneShotsOverlapAndStopEndsAll) {
    source->clip = clip(1.0f, "storage");
    source->Play();
    source->PlayOneShot(clip(0.5f, "uiClick"));
    seconds(0.1f);
    source->clip = clip(0.2f, "jump");
    source->Play(); // the one-shot goes on
    seconds(0.3f);
    EXPECT_TRUE(source->isPlaying()); // only the one-shot is left
    // time() follows the source's clip and not its one-shots. Had "storage" gone on, it would be
    // past zero.
    EXPECT_EQ(source->time(), 0.0f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

// Muting leaves the clock alone: the 0.2 s spent muted count, and the clip ends after 0.4 s in
// all.
TEST_F(SilentAudioTest, AMutedSourceStillPlays) {
    source->mute = true;
    source->clip = clip(0.3f);
    source->Play();
    seconds(0.2f);
    EXPECT_TRUE(source->isPlaying());
    source->mute = false;
    seconds(0.2f);
    EXPECT_FALSE(source->isPlaying());
}

// Records every gain the system hands out, so mute and volume can be seen.
struct GainBackend : AudioBackend {
    std::map<Voice, float> gains;
    Voice next = 1;
    const char* name() const override { return "gains"; }
    Voice start(const std::shared_ptr<const AudioClip>&, bool, float gain) override {
        // Voices are numbered 1, 2, 3 in the order they start, which the expected maps below rely
        // on.
        gains[next] = gain;
        return next++;
    }
    void stop(Voice v) override { gains.erase(v); }
    void pause(Voice) override {}
    void resume(Voice) override {}
    void setGain(Voice v, float g) override {
        // Without the check, the assignment would insert a stopped voice again and playing() would
        // report it.
        if (gains.count(v)) gains[v] = g;
    }
    void setLoop(Voice, bool) override {}
    bool playing(Voice v) const override { return gains.count(v) != 0; }
    bool alive(Voice v) const override { return gains.count(v) != 0; }
    float position(Voice) const override { return 0; }
};

TEST(AudioSystemTest, OneShotsShareTheirSourcesMuteAndVolume) {
    Engine engine{EngineConfig{}};
    auto backend = std::make_unique<GainBackend>();
    // Taken before the move. Moving the pointer hands over ownership but leaves the object where
    // it is, so the reference holds while the system keeps the backend.
    GainBackend& gains = *backend;
    engine.addSystem<AudioSystem>(std::move(backend));
    AudioSource& s = engine.createObject("effect").addComponent<AudioSource>();
    s.volume = 0.8f;
    s.clip = clip(5);
    s.Play();
    s.PlayOneShot(clip(5), 0.5f);
    // Voice 1 is the clip at the source's volume; voice 2 is the one-shot, 0.8 times its own 0.5.
    EXPECT_EQ(gains.gains, (std::map<AudioBackend::Voice, float>{{1, 0.8f}, {2, 0.4f}}));
    s.mute = true;
    // Changes to mute and volume on a playing source reach the backend with the next frame.
    engine.runFrame(1.0f / 60);
    EXPECT_EQ(gains.gains, (std::map<AudioBackend::Voice, float>{{1, 0.0f}, {2, 0.0f}}));
    s.PlayOneShot(clip(5));
    // A one-shot started while muted begins at gain 0 at once, with no frame needed.
    EXPECT_EQ(gains.gains.at(3), 0.0f);
    s.mute = false;
    s.volume = 0.5f;
    engine.runFrame(1.0f / 60);
    // Each one-shot keeps its own factor through the mute: 0.5 times 0.5 is 0.25 for voice 2, and
    // voice 3, started without a factor, gets the full 0.5.
    EXPECT_EQ(gains.gains, (std::map<AudioBackend::Voice, float>{{1, 0.5f}, {2, 0.25f}, {3, 0.5f}}));
}

TEST(AudioSystemTest, SourcesWithoutASystemSayItOnce) {
    Engine engine{EngineConfig{}};
    AudioSource& s = engine.createObject("effect").addComponent<AudioSource>();
    s.clip = clip(0.3f);
    LogCapture log;
    // Keeps the expected message off the console while the capture still counts it. The setting is
    // global, so it is put back afterwards.
    Log::setConsole(false);
    s.Play();
    s.Play();
    Log::setConsole(true);
    EXPECT_EQ(log.count("no audio system"), 1);
    EXPECT_FALSE(s.isPlaying());
}

TEST(AudioSystemTest, NoAudioDeviceFallsBackToSilenceWithOneInfoLine) {
    // Set before the backend is made, because SDL reads the driver's name when it opens audio.
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    auto backend = AudioSystem::createBackend(false);
    SDL_setenv("SDL_AUDIODRIVER", "", 1);
    ASSERT_TRUE(backend);
    EXPECT_STREQ(backend->name(), "silent");
    // A machine without sound is a normal case, so it may not be logged as an error.
    EXPECT_EQ(log.errorCount(), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("no audio device"), std::string::npos);
}

TEST(AudioSystemTest, TheMixerPlaysOnADummyDevice) {
    // SDL's dummy driver accepts sound and discards it, so the real mixer code runs without
    // hardware.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto mixer = makeMixerAudioBackend(why);
    SDL_setenv("SDL_AUDIODRIVER", "", 1);
    // The library itself is loaded when the device opens: failing that is a fault, not a skip.
    ASSERT_TRUE(mixer || why.find("SDL_mixer") == std::string::npos) << why;
    if (!mixer) GTEST_SKIP() << "no dummy audio driver: " << why;
    Engine engine{EngineConfig{}};
    engine.addSystem<AudioSystem>(std::move(mixer));
    AudioSource& s = engine.createObject("music").addComponent<AudioSource>();
    std::string error;
    s.clip = AudioClip::fromWav(wav(2.0f, 22050, 1), "main", error); // converted to the device's format
    ASSERT_TRUE(s.clip) << error;
    // Readied ahead (as the preload does), twice: the start plays the readied sound.
    engine.system<AudioSystem>()->prepare(s.clip);
    engine.system<AudioSystem>()->prepare(s.clip);
    engine.runFrame(1.0f / 60);
    engine.runFrame(1.0f / 60);
    s.loop = true;
    s.Play();
    // The state changes within the call itself: from here on no frame is run between a call and
    // its check.
    EXPECT_TRUE(s.isPlaying());
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
}

} // namespace
