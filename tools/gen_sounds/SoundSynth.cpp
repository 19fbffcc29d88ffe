#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <numbers>

namespace hopspire::sounds {

namespace {

constexpr double Pi2 = 2 * std::numbers::pi;
constexpr double Sr = SampleRate;

// A fixed generator so every run produces the same noise.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double next() { // -1 .. 1
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    std::uint32_t state_;
};

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A mono mix buffer. Looping buffers wrap writes past the end back to the start, so a note
// that rings over the seam continues at the beginning exactly as it would on repeat.
struct Mix {
    std::vector<double> data;
    bool wrap = false;

    Mix(std::size_t n, bool loops) : data(n, 0.0), wrap(loops) {}

    // Adds `voice(t)` (t in seconds from the note's start) for `seconds` from `start`.
    void add(double start, double seconds, const std::function<double(double)>& voice) {
        const auto first = static_cast<std::ptrdiff_t>(std::llround(start * Sr));
        const auto count = static_cast<std::ptrdiff_t>(std::llround(seconds * Sr));
        const auto n = static_cast<std::ptrdiff_t>(data.size());
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            std::ptrdiff_t at = first + i;
            if (wrap) at = ((at % n) + n) % n;
            else if (at < 0 || at >= n) continue;
            data[static_cast<std::size_t>(at)] += voice(static_cast<double>(i) / Sr);
        }
    }
};

// Attack, then hold to `length`, then a release of `release` seconds; 0 outside.
double envelope(double t, double attack, double length, double release) {
    if (t < 0) return 0;
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    if (t <= length) return a;
    double r = 1.0 - (t - length) / release;
    return r > 0 ? a * r * r : 0;
}

double decayEnv(double t, double attack, double tau) {
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return a * std::exp(-t / tau);
}

// Scales the mix so its loudest sample sits at `peak`, softly saturating the rest.
std::vector<std::int16_t> finish(const Mix& mix, double peak, bool fadeEnds) {
    double maxAbs = 1e-9;
    for (double v : mix.data) maxAbs = std::max(maxAbs, std::abs(v));
    const double drive = 1.2;
    const double norm = peak / std::tanh(drive);
    std::vector<std::int16_t> out(mix.data.size());
    const std::size_t n = mix.data.size();
    const std::size_t fadeIn = fadeEnds ? static_cast<std::size_t>(0.002 * Sr) : 0;
    const std::size_t fadeOut = fadeEnds ? static_cast<std::size_t>(0.012 * Sr) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        double v = norm * std::tanh(drive * mix.data[i] / maxAbs);
        if (i < fadeIn) v *= static_cast<double>(i) / static_cast<double>(fadeIn);
        if (fadeOut && i + fadeOut >= n) v *= static_cast<double>(n - 1 - i) / static_cast<double>(fadeOut);
        const long q = std::lround(v * 32767.0);
        out[i] = static_cast<std::int16_t>(std::clamp(q, -32767L, 32767L));
    }
    return out;
}

// ---- music: 8 bars at 96 beats per minute, C - Am - F - G twice, 20 s exactly.

struct Note {
    double beat; // from the start of the loop
    double length;
    int midi;
};

Clip music() {
    constexpr double bpm = 96.0;
    constexpr double beat = 60.0 / bpm;
    constexpr int bars = 8;
    const std::size_t n = static_cast<std::size_t>(std::llround(bars * 4 * beat * Sr));
    Mix mix(n, true);

    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int roots[4] = {48, 45, 41, 43};

    for (int bar = 0; bar < bars; ++bar) {
        const int c = bar % 4;
        const double t0 = bar * 4 * beat;

        // Pad: the chord, two slightly detuned voices per tone, swelling in and out.
        for (int k = 0; k < 3; ++k) {
            const double f = midiHz(chords[c][k]);
            mix.add(t0, 4 * beat + 0.8, [=](double t) {
                const double e = envelope(t, 0.35, 4 * beat - 0.05, 0.8);
                return 0.05 * e * (std::sin(Pi2 * f * t) + std::sin(Pi2 * f * 1.004 * t) +
                                   0.25 * std::sin(Pi2 * 2 * f * t));
            });
        }

        // Bass on beats 1 and 3, with a fifth leading into beat 3.
        for (int b : {0, 2}) {
            const double f = midiHz(roots[c]);
            mix.add(t0 + b * beat, 1.6 * beat, [=](double t) {
                const double e = decayEnv(t, 0.006, 0.45) * envelope(t, 0, 1.4 * beat, 0.2 * beat);
                return 0.26 * e * (std::sin(Pi2 * f * t) + 0.3 * std::sin(Pi2 * 2 * f * t));
            });
        }
        {
            const double f = midiHz(roots[c] + 7);
            mix.add(t0 + 1.5 * beat, 0.5 * beat, [=](double t) {
                const double e = decayEnv(t, 0.006, 0.15) * envelope(t, 0, 0.4 * beat, 0.1 * beat);
                return 0.16 * e * std::sin(Pi2 * f * t);
            });
        }

        // Plucked arpeggio in eighths, an octave up.
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e8 = 0; e8 < 8; ++e8) {
            const double f = midiHz(chords[c][pattern[e8]] + 12);
            mix.add(t0 + e8 * 0.5 * beat, 0.6, [=](double t) {
                const double e = decayEnv(t, 0.003, 0.11);
                return 0.05 * e *
                       (std::sin(Pi2 * f * t) + 0.5 * std::sin(Pi2 * 2 * f * t) * std::exp(-t / 0.05) +
                        0.25 * std::sin(Pi2 * 3 * f * t) * std::exp(-t / 0.03));
            });
        }

        // Kick on 1 and 3, clap on 2 and 4, closed hats on the off-beats.
        for (int b : {0, 2}) {
            mix.add(t0 + b * beat, 0.3, [](double t) {
                // Phase of a sweep from 120 Hz down towards 45 Hz.
                const double phase = Pi2 * (45.0 * t + (120.0 - 45.0) * 0.04 * (1 - std::exp(-t / 0.04)));
                return 0.34 * decayEnv(t, 0.002, 0.11) * std::sin(phase);
            });
        }
        for (int b : {1, 3}) {
            Noise noise(static_cast<std::uint32_t>(bar * 16 + b + 7));
            auto samples = std::make_shared<std::vector<double>>();
            for (int i = 0; i < static_cast<int>(0.2 * Sr) + 2; ++i) samples->push_back(noise.next());
            mix.add(t0 + b * beat, 0.2, [samples](double t) {
                const auto i = static_cast<std::size_t>(t * Sr);
                const double hp = (*samples)[i + 1] - (*samples)[i];
                return 0.045 * decayEnv(t, 0.001, 0.05) * hp + 0.05 * decayEnv(t, 0.001, 0.03) * std::sin(Pi2 * 190 * t);
            });
        }
        for (int e8 = 1; e8 < 8; e8 += 2) {
            Noise noise(static_cast<std::uint32_t>(1000 + bar * 8 + e8));
            auto samples = std::make_shared<std::vector<double>>();
            for (int i = 0; i < static_cast<int>(0.08 * Sr) + 2; ++i) samples->push_back(noise.next());
            mix.add(t0 + e8 * 0.5 * beat, 0.08, [samples](double t) {
                const auto i = static_cast<std::size_t>(t * Sr);
                return 0.022 * decayEnv(t, 0.0005, 0.012) * ((*samples)[i + 1] - (*samples)[i]);
            });
        }
    }

    // The tune: a question in bars 1-4, an answer in bars 5-8 that leads back to the top.
    const std::vector<Note> melody = {
        {0, 1, 76},    {1, 1, 79},    {2, 0.5, 81},  {2.5, 0.5, 79}, {3, 1, 76},
        {4, 1.5, 72},  {5.5, 0.5, 74}, {6, 1, 76},   {7, 1, 72},
        {8, 1, 69},    {9, 1, 72},    {10, 1, 74},   {11, 1, 72},
        {12, 1.5, 74}, {13.5, 0.5, 76}, {14, 2, 79},
        {16, 1, 79},   {17, 1, 76},   {18, 0.5, 79}, {18.5, 0.5, 81}, {19, 1, 84},
        {20, 1.5, 81}, {21.5, 0.5, 79}, {22, 2, 76},
        {24, 1, 81},   {25, 1, 79},   {26, 1, 76},   {27, 1, 74},
        {28, 1, 74},   {29, 0.5, 76}, {29.5, 0.5, 74}, {30, 1, 71}, {31, 1, 67},
    };
    for (const Note& note : melody) {
        const double f = midiHz(note.midi);
        const double len = note.length * beat;
        mix.add(note.beat * beat, len + 0.25, [=](double t) {
            const double vib = 0.004 * std::sin(Pi2 * 5.0 * t) * std::min(1.0, t / 0.3);
            const double e = envelope(t, 0.015, len - 0.04, 0.25) * (0.75 + 0.25 * std::exp(-t / 0.12));
            const double ph = Pi2 * f * t * (1 + vib);
            return 0.15 * e * (std::sin(ph) + 0.18 * std::sin(3 * ph) + 0.08 * std::sin(2 * ph));
        });
    }

    return Clip{"main", SampleRate, true, finish(mix, 0.72, false)};
}

// ---- effects

Clip jump() {
    const double len = 0.28;
    Mix mix(static_cast<std::size_t>(len * Sr), false);
    mix.add(0, len, [](double t) {
        // Exponential sweep 260 Hz -> 780 Hz over 0.2 s; the phase is its integral.
        const double k = std::log(3.0) / 0.2;
        const double tt = std::min(t, 0.2);
        double phase = 260.0 * (std::exp(k * tt) - 1) / k + (t - tt) * 780.0;
        phase *= Pi2;
        return decayEnv(t, 0.004, 0.09) * (std::sin(phase) + 0.3 * std::sin(3 * phase) * std::exp(-t / 0.04));
    });
    return Clip{"jump", SampleRate, false, finish(mix, 0.7, true)};
}

// The charge: a tone that climbs as the force does, reaching the top (an octave and a half
// up) exactly when the charge is full (62 steps of 0.02 s), where a bright two-note chime says
// so. The loop that follows holds the top pitch.
constexpr double kChargeSeconds = 1.24;
constexpr double kChargeLow = 180.0, kChargeRise = 3.0; // 180 -> 540 Hz

Clip storage() {
    const double chime = 0.26;
    const double len = kChargeSeconds + chime;
    Mix mix(static_cast<std::size_t>(len * Sr), false);
    mix.add(0, kChargeSeconds + 0.03, [](double t) {
        // Pitch rises evenly in semitones: f = low * rise^(t / T).
        const double k = std::log(kChargeRise) / kChargeSeconds;
        const double phase = Pi2 * kChargeLow * (std::exp(k * t) - 1) / k;
        const double tri = 2 / std::numbers::pi * std::asin(std::sin(phase));
        // A flutter that quickens with the charge.
        const double flutter = 1 + 0.25 * std::sin(Pi2 * (6 * t + 5 * t * t));
        return envelope(t, 0.015, kChargeSeconds, 0.03) * flutter * tri;
    });
    const double ding[2] = {midiHz(84), midiHz(91)};
    for (int k = 0; k < 2; ++k) {
        const double f = ding[k];
        mix.add(kChargeSeconds + 0.05 * k, chime - 0.05 * k, [f](double t) {
            return 1.8 * decayEnv(t, 0.002, 0.09) * (std::sin(Pi2 * f * t) + 0.3 * std::sin(Pi2 * 2 * f * t));
        });
    }
    return Clip{"storage", SampleRate, false, finish(mix, 0.55, true)};
}

// Steady tones only, each a whole number of cycles in the loop, so the loop has no seam: the
// charge's top pitch, shimmering while the player holds a full charge.
Clip storageKeep() {
    const double len = 0.5;
    Mix mix(static_cast<std::size_t>(len * Sr), true);
    mix.add(0, len, [](double t) {
        const double trem = 1 + 0.4 * std::sin(Pi2 * 10 * t);
        const double wob = 0.5 + 0.5 * std::sin(Pi2 * 2 * t);
        return trem * (std::sin(Pi2 * 540 * t) + 0.3 * std::sin(Pi2 * 1080 * t) +
                       0.2 * wob * std::sin(Pi2 * 810 * t));
    });
    return Clip{"storageKeep", SampleRate, true, finish(mix, 0.45, false)};
}

Clip uiClick() {
    const double len = 0.07;
    Mix mix(static_cast<std::size_t>(len * Sr), false);
    Noise noise(99);
    auto samples = std::make_shared<std::vector<double>>();
    for (int i = 0; i < static_cast<int>(len * Sr) + 1; ++i) samples->push_back(noise.next());
    mix.add(0, len, [samples](double t) {
        const auto i = static_cast<std::size_t>(t * Sr);
        return decayEnv(t, 0.001, 0.012) * std::sin(Pi2 * 1400 * t) +
               0.5 * decayEnv(t, 0.0005, 0.003) * (*samples)[i];
    });
    return Clip{"uiClick", SampleRate, false, finish(mix, 0.6, true)};
}

Clip savePoint() {
    const double len = 1.0;
    Mix mix(static_cast<std::size_t>(len * Sr), false);
    const int notes[4] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k) {
        const double f = midiHz(notes[k]);
        mix.add(0.08 * k, len - 0.08 * k, [f](double t) {
            return decayEnv(t, 0.003, 0.28) * (std::sin(Pi2 * f * t) + 0.4 * std::sin(Pi2 * 2 * f * t) * std::exp(-t / 0.15) +
                                                0.2 * std::sin(Pi2 * 3.01 * f * t) * std::exp(-t / 0.08));
        });
    }
    return Clip{"savePoint", SampleRate, false, finish(mix, 0.7, true)};
}

// A motor hum of whole cycles plus gear clicks eight times a loop, which wrap over the seam.
Clip liftRun() {
    const double len = 1.0;
    Mix mix(static_cast<std::size_t>(len * Sr), true);
    mix.add(0, len, [](double t) {
        double hum = 0;
        for (int h = 1; h <= 6; ++h) hum += std::sin(Pi2 * 60 * h * t) / h;
        const double throb = 1 + 0.25 * std::sin(Pi2 * 4 * t);
        return 0.5 * throb * hum + 0.35 * std::sin(Pi2 * 30 * t);
    });
    for (int k = 0; k < 8; ++k) {
        Noise noise(static_cast<std::uint32_t>(500 + k));
        auto samples = std::make_shared<std::vector<double>>();
        for (int i = 0; i < static_cast<int>(0.06 * Sr) + 1; ++i) samples->push_back(noise.next());
        mix.add(0.125 * k + 0.03, 0.06, [samples](double t) {
            const auto i = static_cast<std::size_t>(t * Sr);
            return 0.6 * decayEnv(t, 0.0008, 0.008) * (*samples)[i] + 0.4 * decayEnv(t, 0.001, 0.015) * std::sin(Pi2 * 900 * t);
        });
    }
    return Clip{"liftRun", SampleRate, true, finish(mix, 0.5, false)};
}

void put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

} // namespace

Clip generate(const std::string& tag) {
    if (tag == "main") return music();
    if (tag == "jump") return jump();
    if (tag == "storage") return storage();
    if (tag == "storageKeep") return storageKeep();
    if (tag == "uiClick") return uiClick();
    if (tag == "savePoint") return savePoint();
    if (tag == "liftRun") return liftRun();
    return Clip{tag, SampleRate, false, {}};
}

std::vector<Clip> generateAll() {
    std::vector<Clip> out;
    for (const char* tag : {"main", "jump", "storage", "storageKeep", "uiClick", "savePoint", "liftRun"})
        out.push_back(generate(tag));
    return out;
}

std::string toWav(const Clip& clip) {
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    put32(s, 36 + dataBytes);
    s += "WAVE";
    s += "fmt ";
    put32(s, 16);
    put16(s, 1); // PCM
    put16(s, 1); // mono
    put32(s, static_cast<std::uint32_t>(clip.sampleRate));
    put32(s, static_cast<std::uint32_t>(clip.sampleRate) * 2);
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, dataBytes);
    for (std::int16_t v : clip.samples) put16(s, static_cast<std::uint16_t>(v));
    return s;
}

} // namespace hopspire::sounds
