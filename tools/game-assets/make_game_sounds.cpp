// Writes the tower game's sounds into "assets/audio/" as 44.1 kHz Ogg Vorbis: the background music "bgm" (a
// 64-second seamless loop in D major) and the effects, all built from the same soft wooden mallet, so they
// sound like one instrument family. After writing, each file is decoded again and its length, peak, loudness
// and (for the loop) the step across the loop point are printed. Run from the repository root.

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Synthesizes every game sound from sample-level generator functions, mixes them with add,
// optionally runs them through the Reverb class, and writes each result to an Ogg Vorbis file
// under AUDIO before decoding it back for a printed report. Each generator returns a mono Buffer
// at RATE samples per second; effects() builds short mono clips and music() builds a stereo loop.
// Every file goes through writeOgg, which rewrites the Ogg serial number and checksums, and then
// report. All randomness comes from seeded Noise objects, so the order of generator calls fixes
// the output bytes.
const std::string AUDIO = "assets/audio/";
const int RATE = 44100;
const double PI = 3.14159265358979323846;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "make_game_sounds: %s\n", what.c_str());
    // Exits the whole program with status 1 after printing, so no later file is written.
    std::exit(1);
}

// Equal-tempered pitch in Hz from a MIDI note number: 69 gives 440, 81 gives 880, 62 gives about
// 293.7.
double midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Deterministic noise in [-1, 1].
struct Noise {
    // Xorshift state; a state of zero would stay zero forever.
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed * 2654435761u + 1) {}
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits span 0 to 16777215; dividing by 8388608 gives 0 up to just under 2, so
        // the result runs from -1 to just below 1.
        return (state & 0xFFFFFF) / 8388608.0 - 1.0;
    }
};

using Buffer = std::vector<double>;

// Mixes sound into out starting at frame at, growing out with zeros when the sound runs past its
// end, so callers can build a buffer from an empty one.
void add(Buffer& out, std::size_t at, const Buffer& sound, double gain) {
    if (out.size() < at + sound.size()) out.resize(at + sound.size());
    for (std::size_t i = 0; i < sound.size(); ++i) out[at + i] += sound[i] * gain;
}

// Rounds to the nearest frame: 0.02 s gives 882 frames, 4 s gives 176400.
std::size_t frames(double seconds) { return static_cast<std::size_t>(std::lround(seconds * RATE)); }

// The family's voice: a struck wooden bar. Partials at 1, 3.93 and 9.7 of the fundamental, the upper ones
// dying fast; `hardness` brightens the strike.
Buffer mallet(double freq, double length, double decay = 1.0, double hardness = 1.0) {
    // Each partial row is frequency ratio, amplitude and decay rate per second.
    Buffer out(frames(length));
    const std::array<std::array<double, 3>, 4> partials{{{1.0, 1.0, 2.2},
                                                         {3.93, 0.32 * hardness, 9.0},
                                                         {9.7, 0.1 * hardness, 24.0},
                                                         {2.0, 0.12, 4.0}}};
    for (std::size_t i = 0; i < out.size(); ++i) {
        // t is the time in seconds of this sample.
        double t = static_cast<double>(i) / RATE, v = 0;
        // A 2.5 ms linear attack, about 110 frames, avoids a click at the strike.
        double attack = std::min(1.0, t / 0.0025);
        for (const auto& [ratio, amp, rate] : partials) {
            double f = freq * ratio;
            // Partials above 0.45 of the sample rate (19845 Hz) are dropped; for a 2100 Hz note
            // the 9.7 partial at 20370 Hz is skipped.
            if (f > RATE * 0.45) continue;
            // Higher notes die faster: decay scales with the square root of freq/440, so at 880 Hz
            // every partial fades about 1.41 times quicker than at 440 Hz.
            v += amp * std::exp(-t * rate * decay * std::sqrt(freq / 440.0)) * std::sin(2 * PI * f * t);
        }
        // The last 20 ms ramps linearly to zero at t = length so the cut does not click.
        double tail = std::min(1.0, (length - t) / 0.02);
        out[i] = v * attack * std::max(0.0, tail);
    }
    return out;
}

// A breathy ocarina for the tune: near-sine with a little vibrato after the attack.
Buffer ocarina(double freq, double length, Noise& noise) {
    // The extra 0.25 s holds the release after the note's nominal length.
    Buffer out(frames(length + 0.25));
    double phase = 0, breath = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // Vibrato of 0.4% at 5.2 Hz, faded in linearly from 0.18 s to 0.48 s so the attack stays
        // steady.
        double vib = 1 + 0.004 * std::sin(2 * PI * 5.2 * t) * std::min(1.0, std::max(0.0, (t - 0.18) / 0.3));
        // The phase is accumulated rather than computed from t so the vibrato bends pitch without
        // phase jumps.
        phase += 2 * PI * freq * vib / RATE;
        // One-pole low-pass of the noise gives a soft breath rather than a hiss.
        breath = breath * 0.97 + noise.next() * 0.03;
        // A 60 ms attack, a linear sag to 0.85 by the end of length, then an exponential release
        // from that same 0.85, so the two pieces meet without a step.
        double env = std::min(1.0, t / 0.06) * (t < length ? 1.0 - 0.15 * t / length
                                                           : 0.85 * std::exp(-(t - length) / 0.07));
        out[i] = env * (std::sin(phase) + 0.12 * std::sin(2 * phase) + 0.04 * std::sin(3 * phase) + 0.5 * breath);
    }
    return out;
}

// Warm pad voice: three slightly detuned sines.
Buffer pad(double freq, double length, double detuneCents) {
    // 0.9 s of extra room for the release tail.
    Buffer out(frames(length + 0.9));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // A slow 0.45 s swell, full level while held, then a release with a 0.35 s time constant.
        double env = std::min(1.0, t / 0.45) * (t < length ? 1.0 : std::exp(-(t - length) / 0.35));
        double v = 0;
        for (double c : {-detuneCents, 0.0, detuneCents}) {
            // Cents to a frequency ratio: 6 cents gives about 1.0035.
            double f = freq * std::pow(2.0, c / 1200.0);
            v += std::sin(2 * PI * f * t + c) + 0.15 * std::sin(4 * PI * f * t);
        }
        // Dividing by three keeps the three detuned voices near unit level.
        out[i] = env * v / 3;
    }
    return out;
}

// Bass voice: fundamental plus a 0.28 second harmonic, with 0.2 s of extra room for the release.
Buffer bass(double freq, double length) {
    Buffer out(frames(length + 0.2));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // A 12 ms attack, a body settling from 1.0 to 0.75, and a 60 ms release once t passes
        // length.
        double env = std::min(1.0, t / 0.012) * (0.75 + 0.25 * std::exp(-t * 4)) *
                     (t < length ? 1.0 : std::exp(-(t - length) / 0.06));
        out[i] = env * (std::sin(2 * PI * freq * t) + 0.28 * std::sin(4 * PI * freq * t));
    }
    return out;
}

// Short bright noise burst; the shared Noise advances, so each call sounds slightly different.
Buffer shaker(Noise& noise, double length) {
    Buffer out(frames(length));
    double low = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        double n = noise.next();
        // low is a one-pole low-pass of the noise; subtracting it leaves the high band.
        low = low * 0.6 + n * 0.4;
        double high = n - low;
        // A 4 ms attack and a decay with a 35 ms time constant.
        out[i] = high * std::min(1.0, t / 0.004) * std::exp(-t / 0.035);
    }
    return out;
}

// Kick drum: a sine whose pitch glides down, fading fast.
Buffer kick(double length = 0.35) {
    Buffer out(frames(length));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / RATE;
        // The pitch starts at 118 Hz and falls toward 48 Hz with a time constant of about 33 ms;
        // accumulating phase keeps the glide smooth.
        phase += 2 * PI * (48 + 70 * std::exp(-t * 30)) / RATE;
        out[i] = std::sin(phase) * std::exp(-t * 9) * std::min(1.0, t / 0.002);
    }
    return out;
}

// Filtered noise swept between two cut-offs (one-pole low-pass, then the difference of two for a band).
Buffer sweep(Noise& noise, double length, double fromHz, double toHz, double attack, double release) {
    Buffer out(frames(length));
    double a = 0, b = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // x runs from 0 to just under 1 across the buffer.
        double t = static_cast<double>(i) / RATE, x = t / length;
        // Exponential glide between the cut-offs: from 4000 to 2000 Hz, the midpoint is about 2828
        // Hz.
        double f = fromHz * std::pow(toHz / fromHz, x);
        // k and k2 are one-pole coefficients for cut-offs at f and at 0.35 f.
        double k = 1 - std::exp(-2 * PI * f / RATE), k2 = 1 - std::exp(-2 * PI * f * 0.35 / RATE);
        double n = noise.next();
        a += (n - a) * k;
        b += (n - b) * k2;
        double env = std::min(1.0, t / attack) * std::min(1.0, (length - t) / release);
        // The difference of the two low-passes keeps the band between 0.35 f and f.
        out[i] = (a - b) * env;
    }
    return out;
}

// Small Schroeder reverb, one per channel.
class Reverb {
public:
    // spread lengthens every delay line so two instances with different spreads give decorrelated
    // left and right tails.
    explicit Reverb(int spread) {
        // Six comb delays of 1277 to 1617 frames, about 29 to 37 ms at 44.1 kHz, each starting at
        // position zero with a silent filter state.
        for (int d : {1557, 1617, 1491, 1422, 1277, 1356}) combs.push_back({Buffer(d + spread), 0, 0});
        for (int d : {556, 441, 341}) allpasses.push_back({Buffer(d + spread / 2), 0});
    }
    // Must be called once per sample in order; each call advances every delay line by one frame.
    double process(double in) {
        double out = 0;
        for (Comb& c : combs) {
            // Reading before writing at the same position gives a delay equal to the line's
            // length.
            double y = c.line[c.pos];
            // One-pole damping in the feedback path makes high frequencies die sooner than low
            // ones.
            c.filter = y * 0.6 + c.filter * 0.4;
            // Feedback of 0.8 sets how long the tail rings.
            c.line[c.pos] = in + c.filter * 0.8;
            c.pos = (c.pos + 1) % c.line.size();
            out += y;
        }
        // Averaging the six combs keeps the wet level near the input level.
        out /= combs.size();
        for (Allpass& a : allpasses) {
            double y = a.line[a.pos];
            a.line[a.pos] = out + y * 0.5;
            a.pos = (a.pos + 1) % a.line.size();
            // Each allpass with gain 0.5 smears echoes in time without changing the overall
            // spectrum.
            out = y - out * 0.5;
        }
        return out;
    }

private:
    struct Comb {
        Buffer line;
        std::size_t pos;
        double filter;
    };
    struct Allpass {
        Buffer line;
        std::size_t pos;
    };
    std::vector<Comb> combs;
    std::vector<Allpass> allpasses;
};

// Scales b so its largest magnitude equals peak; a silent buffer is left unchanged instead of
// dividing by zero.
void normalize(Buffer& b, double peak) {
    double m = 0;
    for (double v : b) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (double& v : b) v *= peak / m;
}

// Linear fade-in over in seconds and fade-out over out seconds; the first and last samples become
// zero. 0.0005 s rounds to 22 frames.
void fadeEdges(Buffer& b, double in, double out) {
    std::size_t fi = frames(in), fo = frames(out);
    for (std::size_t i = 0; i < fi && i < b.size(); ++i) b[i] *= static_cast<double>(i) / fi;
    // Counting i from the end makes the final sample's factor 0 and earlier ones rise toward 1.
    for (std::size_t i = 0; i < fo && i < b.size(); ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / fo;
}

// libsndfile gives each Ogg stream a random serial number; pin it, and recompute each page's checksum, so
// that the same sources always give the same bytes.
void pinSerialNumber(const std::string& path) {
    // Must run after sf_close so the whole stream is on disk.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) fail("cannot reopen " + path);
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(in);
    // Lookup table for the Ogg page checksum, an MSB-first CRC-32 with this polynomial and a zero
    // start value.
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
        table[i] = r;
    }
    std::size_t at = 0;
    // Walks page by page; every page must start with the capture pattern or the program stops.
    while (at + 27 <= bytes.size()) {
        if (bytes[at] != 'O' || bytes[at + 1] != 'g' || bytes[at + 2] != 'g' || bytes[at + 3] != 'S')
            fail("unexpected Ogg page layout in " + path);
        // Byte 26 is the segment count; the header is 27 bytes plus the segment table, and the
        // lacing values in that table add up to the body size.
        std::size_t segments = bytes[at + 26], size = 27 + segments;
        for (std::size_t k = 0; k < segments; ++k) size += bytes[at + 27 + k];
        const unsigned char serial[4] = {0x61, 0x72, 0x74, 0x31};
        // Bytes 14 to 17 of each page hold the stream serial number.
        std::copy(serial, serial + 4, bytes.begin() + static_cast<long>(at + 14));
        // The checksum field, bytes 22 to 25, must be zero while the checksum is computed over the
        // page.
        std::fill(bytes.begin() + static_cast<long>(at + 22), bytes.begin() + static_cast<long>(at + 26), 0);
        std::uint32_t crc = 0;
        for (std::size_t k = 0; k < size; ++k) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[at + k]) & 0xFF];
        // The checksum is stored little-endian.
        for (int k = 0; k < 4; ++k) bytes[at + 22 + k] = static_cast<unsigned char>(crc >> (8 * k));
        at += size;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) fail("cannot rewrite " + path);
    std::fclose(out);
}

// Interleaves channels and writes Ogg Vorbis at the given quality (0 to 1).
void writeOgg(const std::string& name, const std::vector<Buffer>& channels, double quality) {
    SF_INFO info{};
    info.samplerate = RATE;
    // One channel per buffer; every buffer must be at least as long as channels[0].
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    std::string path = AUDIO + name + ".ogg";
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) fail("cannot write " + path + ": " + sf_strerror(nullptr));
    // The quality must be set before any samples are written.
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    std::size_t n = channels[0].size();
    std::vector<float> interleaved(n * channels.size());
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < channels.size(); ++c)
            interleaved[i * channels.size() + c] = static_cast<float>(std::clamp(channels[c][i], -1.0, 1.0));
    // The Vorbis encoder takes modest blocks; one huge write overruns it.
    const std::size_t block = 4096;
    // For stereo, the block starting at frame at begins at float index at * 2.
    for (std::size_t at = 0; at < n; at += block) {
        auto count = static_cast<sf_count_t>(std::min(block, n - at));
        if (sf_writef_float(file, interleaved.data() + at * channels.size(), count) != count) {
            sf_close(file);
            fail("short write of " + path);
        }
    }
    sf_close(file);
    // Makes repeated runs produce byte-identical files.
    pinSerialNumber(path);
}

// Decodes a written file and prints what a listener would want to know.
void report(const std::string& name, bool loop) {
    std::string path = AUDIO + name + ".ogg";
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) fail("cannot read back " + path);
    // All frames of all channels are read at once, interleaved.
    std::vector<float> s(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_float(file, s.data(), info.frames);
    sf_close(file);
    double peak = 0, sum = 0, step = 0;
    for (float v : s) {
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
        // The sum of squares over every sample of every channel gives the RMS printed below.
        sum += static_cast<double>(v) * v;
    }
    std::size_t c = info.channels, n = info.frames;
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t k = 0; k < c; ++k) step = std::max(step, std::fabs(s[i * c + k] - s[(i - 1) * c + k]) * 1.0);
    // The 1e-9 floor turns silence into -180 dB instead of taking log10 of zero.
    auto dB = [](double v) { return 20 * std::log10(std::max(v, 1e-9)); };
    std::printf("%-9s %6.2f s %d ch  peak %6.1f dBFS  rms %6.1f dBFS", name.c_str(),
                static_cast<double>(n) / info.samplerate, info.channels, dB(peak), dB(std::sqrt(sum / s.size())));
    if (loop) {
        double seam = 0;
        // The seam is the jump from the last frame back to the first, which is what a listener
        // hears when playback wraps.
        for (std::size_t k = 0; k < c; ++k) seam = std::max(seam, std::fabs(s[k] - s[(n - 1) * c + k]) * 1.0);
        std::printf("  loop-point step %.4f (largest step inside %.4f)", seam, step);
    }
    std::printf("\n");
}

// Takes the buffer by value, so the caller's copy is untouched; effects are written mono at
// quality 0.5.
void writeEffect(const std::string& name, Buffer b, double peak = 0.7) {
    fadeEdges(b, 0.0005, 0.03);
    normalize(b, peak);
    writeOgg(name, {b}, 0.5);
    report(name, false);
}

// Gives an effect a little room.
Buffer withRoom(const Buffer& dry, double wet, double tail) {
    // The output is longer than the dry sound by tail so the reverb can ring out after the dry
    // signal ends.
    Buffer out(dry.size() + frames(tail));
    // A fresh reverb per call, so no tail carries over from one effect into the next.
    Reverb r(0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double x = i < dry.size() ? dry[i] : 0;
        out[i] = x + wet * r.process(x);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Effects. The game plays "btn", "turn" and "floor" at a random pitch between 1.05 and 2 times, so their base
// notes sit low.

void effects() {
    // One noise stream shared by every effect below; reordering the blocks changes which samples
    // each effect receives.
    Noise noise(7);
    {
        Buffer b = mallet(midi(69), 0.16, 3.0, 0.6); // A4 tok
        add(b, 0, sweep(noise, 0.012, 4000, 2000, 0.001, 0.006), 0.25);
        writeEffect("btn", b, 0.55);
    }
    {
        Buffer b = sweep(noise, 0.3, 700, 3200, 0.09, 0.12);
        // The knock enters 20 ms into the sweep.
        add(b, frames(0.02), mallet(midi(62), 0.25, 2.0, 0.4), 0.35);
        writeEffect("turn", withRoom(b, 0.3, 0.2), 0.5);
    }
    {
        Buffer b = mallet(midi(67), 0.35, 1.5);
        // Second note 75 ms later, a fifth above.
        add(b, frames(0.075), mallet(midi(74), 0.4, 1.5), 0.9);
        writeEffect("floor", withRoom(b, 0.25, 0.25), 0.6);
    }
    {
        // Wood knocked into place, then a bright major third.
        Buffer b = mallet(midi(45), 0.18, 4.0, 1.6);
        add(b, 0, sweep(noise, 0.05, 1500, 400, 0.001, 0.03), 0.6);
        add(b, frames(0.09), mallet(midi(84), 0.5, 1.2), 0.45);
        add(b, frames(0.13), mallet(midi(88), 0.5, 1.2), 0.4);
        writeEffect("build", withRoom(b, 0.25, 0.3), 0.7);
    }
    {
        // Refused: two dull, falling knocks.
        Buffer b = mallet(midi(52), 0.2, 3.5, 0.3);
        add(b, frames(0.13), mallet(midi(48), 0.3, 3.0, 0.3), 1.0);
        writeEffect("build2", withRoom(b, 0.15, 0.15), 0.65);
    }
    {
        // A trip done: a quick rising arpeggio.
        Buffer b;
        const double notes[] = {72, 76, 79, 84};
        // Notes 65 ms apart with gains 1.0, 0.92, 0.84 and 0.76.
        for (int i = 0; i < 4; ++i) add(b, frames(i * 0.065), mallet(midi(notes[i]), 0.7, 1.1), 1.0 - i * 0.08);
        writeEffect("plus", withRoom(b, 0.3, 0.4), 0.6);
    }
    {
        // Flood: a surge of water, bubbles, and a low falling phrase.
        Buffer b = sweep(noise, 1.4, 2500, 180, 0.04, 0.6);
        for (double& v : b) v *= 1.6;
        // A separate seed keeps the bubble times and pitches independent of how much of the main
        // noise the sweep used.
        Noise pick(11);
        for (int i = 0; i < 14; ++i) {
            // Starts fall between 0.15 and 1.05 s, frequencies between 350 and 850 Hz.
            double start = 0.15 + (pick.next() * 0.5 + 0.5) * 0.9;
            double f0 = 350 + (pick.next() * 0.5 + 0.5) * 500;
            Buffer bubble(frames(0.06));
            double phase = 0;
            for (std::size_t k = 0; k < bubble.size(); ++k) {
                double t = static_cast<double>(k) / RATE;
                // The bubble's pitch rises with time: f0 times (1 + 14 t), reaching 1.84 f0 at 60
                // ms.
                phase += 2 * PI * f0 * (1 + t * 14) / RATE;
                bubble[k] = std::sin(phase) * std::exp(-t * 60) * std::min(1.0, t / 0.003);
            }
            add(b, frames(start), bubble, 0.25);
        }
        const double notes[] = {57, 53, 50};
        for (int i = 0; i < 3; ++i) add(b, frames(0.1 + i * 0.22), mallet(midi(notes[i]), 0.9, 1.0), 0.5);
        writeEffect("flood", withRoom(b, 0.35, 0.4), 0.75);
    }
    {
        // Game over: a slow minor descent ending low.
        Buffer b;
        const double notes[] = {67, 63, 60, 55};
        const double times[] = {0, 0.28, 0.56, 0.9};
        // The last note rings 1.6 s instead of 0.9 s.
        for (int i = 0; i < 4; ++i) add(b, frames(times[i]), mallet(midi(notes[i]), i == 3 ? 1.6 : 0.9, 0.8), 1.0);
        add(b, frames(0.9), pad(midi(48), 1.0, 6), 0.35);
        add(b, frames(0.9), pad(midi(55), 1.0, 6), 0.25);
        writeEffect("negative", withRoom(b, 0.35, 0.6), 0.7);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Background music: 24 bars at 90 beats a minute, A (8 bars) B (8) A' (8), 64 seconds, looping.

struct Note {
    // MIDI pitch, start and length, the last two measured in beats.
    double pitch, beat, length;
};

void music() {
    const double beat = 60.0 / 90.0;
    const int bars = 24;
    // 24 bars of 4 beats at 2/3 s per beat gives 64 s, which is 2822400 frames.
    const double loop = bars * 4 * beat;
    const std::size_t loopFrames = frames(loop);

    // Chords per bar as MIDI triads around middle C, and bass roots.
    struct Chord {
        std::array<double, 3> pad;
        double root;
    };
    const Chord D{{62, 66, 69}, 38}, Bm{{62, 66, 71}, 35}, G{{62, 67, 71}, 43}, A{{61, 64, 69}, 45},
        Em{{64, 67, 71}, 40}, Fsm{{61, 66, 69}, 42};
    // std::array of size bars needs exactly one chord per bar; more initializers would not
    // compile.
    const std::array<Chord, bars> chords{D, Bm, G,   A, D, Bm, Em, A,  // A
                                         G, A,  Fsm, Bm, G, A, D, A,  // B
                                         D, Bm, G,   A, G, Em, A, A}; // A'

    // Beats are counted from the loop start; the last note begins at beat 92 and ends at 95.5,
    // inside the 96-beat loop.
    std::vector<Note> tune = {
        // A
        {78, 0, 1.5}, {76, 1.5, 0.5}, {74, 2, 1}, {69, 3, 1},
        {71, 4, 1.5}, {73, 5.5, 0.5}, {74, 6, 1}, {78, 7, 1},
        {79, 8, 1}, {78, 9, 0.5}, {76, 9.5, 0.5}, {74, 10, 1.5}, {71, 11.5, 0.5},
        {73, 12, 1}, {76, 13, 1}, {69, 14, 2},
        {78, 16, 1}, {81, 17, 1}, {79, 18, 0.5}, {78, 18.5, 0.5}, {76, 19, 1},
        {74, 20, 1.5}, {71, 21.5, 0.5}, {74, 22, 1}, {78, 23, 1},
        {76, 24, 1}, {79, 25, 1}, {78, 26, 1}, {76, 27, 0.5}, {74, 27.5, 0.5},
        {73, 28, 2}, {69, 31, 1},
        // B: calmer, lower
        {71, 32, 2}, {74, 34, 1}, {71, 35, 1},
        {73, 36, 2}, {76, 38, 2},
        {78, 40, 1.5}, {76, 41.5, 0.5}, {73, 42, 2},
        {74, 44, 3},
        {71, 48, 1}, {74, 49, 1}, {79, 50, 1.5}, {78, 51.5, 0.5},
        {76, 52, 2}, {73, 54, 1}, {69, 55, 1},
        {74, 56, 1}, {78, 57, 1}, {81, 58, 2},
        {79, 60, 1}, {78, 61, 1}, {76, 62, 2},
        // A': the first phrase again, then a quieter close that leads back to the start
        {78, 64, 1.5}, {76, 65.5, 0.5}, {74, 66, 1}, {69, 67, 1},
        {71, 68, 1.5}, {73, 69.5, 0.5}, {74, 70, 1}, {78, 71, 1},
        {79, 72, 1}, {78, 73, 0.5}, {76, 73.5, 0.5}, {74, 74, 1.5}, {71, 75.5, 0.5},
        {73, 76, 1}, {76, 77, 1}, {69, 78, 2},
        {74, 80, 2}, {71, 82, 2},
        {76, 84, 1}, {79, 85, 1}, {78, 86, 2},
        {76, 88, 2}, {73, 90, 2},
        {69, 92, 3.5},
    };

    // Four seconds beyond the loop collects tails that ring past its end before they are folded
    // back.
    Buffer left(loopFrames + frames(4)), right(loopFrames + frames(4));
    Noise noise(3), breath(5);
    // Equal-power pan: 0 is fully left, 1 fully right, and 0.5 gives about 0.707 to each side.
    auto place = [&](const Buffer& b, double atBeat, double gain, double pan) {
        std::size_t at = frames(atBeat * beat);
        add(left, at, b, gain * std::cos(pan * PI / 2));
        add(right, at, b, gain * std::sin(pan * PI / 2));
    };

    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar];
        double b0 = bar * 4;
        // Section 0, 1 or 2 is A, B or A'.
        int section = bar / 8;
        // Pad, held for the bar.
        for (int k = 0; k < 3; ++k) place(pad(midi(c.pad[k]), 4 * beat, 7), b0, 0.07, 0.3 + 0.2 * k);
        // Bass on beats one and three (B and A' add a passing note).
        place(bass(midi(c.root), 1.8 * beat), b0, 0.32, 0.5);
        // In B and A', odd bars move the second bass note up a fifth: Bm's root 35 becomes 42.
        double second = (section > 0 && bar % 2 == 1) ? c.root + 7 : c.root;
        place(bass(midi(second), 1.8 * beat), b0 + 2, 0.28, 0.5);
        // Mallet arpeggio in eighths, a different figure in each section.
        static const int figures[3][8] = {{0, 1, 2, 3, 2, 1, 2, 1}, {0, 2, 1, 3, 1, 2, 3, 2}, {3, 2, 1, 2, 0, 2, 1, 2}};
        for (int e = 0; e < 8; ++e) {
            if (section == 0 && bar < 2 && e % 2 == 1) continue; // sparse opening
            int idx = figures[section][e];
            // Index 3 picks the chord's lowest note, as index 0 does, since pad holds only three
            // notes; every note is raised an octave, so D's index 2 gives 81.
            double pitch = idx == 3 ? c.pad[0] + 12 : c.pad[idx] + 12;
            // On-beat eighths are louder than off-beats, and the last four bars are softened to
            // 0.8.
            double gain = (e % 2 == 0 ? 0.11 : 0.075) * (section == 2 && bar >= 20 ? 0.8 : 1.0);
            place(mallet(midi(pitch), 0.9, 1.4, 0.7), b0 + e * 0.5, gain, e % 2 == 0 ? 0.32 : 0.68);
        }
        // Soft shaker and kick once the piece has settled.
        if (section > 0 || bar >= 4) {
            for (int e = 0; e < 8; ++e)
                place(shaker(noise, 0.12), b0 + e * 0.5, e % 2 == 0 ? 0.035 : 0.02, 0.62);
        }
        // Kick on the first beat of every bar from 8 to 21.
        if (section == 1 || (section == 2 && bar < 22)) place(kick(), b0, 0.22, 0.5);
    }
    // Notes sound for 0.92 of their written length so neighbours are separated; every note takes
    // breath from one shared noise stream.
    for (const Note& n : tune) place(ocarina(midi(n.pitch), n.length * beat * 0.92, breath), n.beat, 0.15, 0.55);

    // Room, then fold everything that rings past the loop point back onto its start.
    Reverb rl(0), rr(23);
    for (std::size_t i = 0; i < left.size(); ++i) {
        double l = left[i], r = right[i];
        // Each reverb gets 70% of its own side and 30% of the other, and rr's spread of 23
        // decorrelates the two tails.
        left[i] = l + 0.3 * rl.process(l * 0.7 + r * 0.3);
        right[i] = r + 0.3 * rr.process(r * 0.7 + l * 0.3);
    }
    // Adding everything past loopFrames onto the start makes the tail that rings past the end
    // continue at the beginning of the loop; this works because the 4 s of overhang is shorter
    // than the loop.
    for (std::size_t i = loopFrames; i < left.size(); ++i) {
        left[i - loopFrames] += left[i];
        right[i - loopFrames] += right[i];
    }
    left.resize(loopFrames);
    right.resize(loopFrames);
    double peak = 0;
    for (std::size_t i = 0; i < loopFrames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    for (std::size_t i = 0; i < loopFrames; ++i) {
        // A peak of 0.5 is about -6.02 dBFS, leaving room for encoder overshoot.
        left[i] *= 0.5 / peak; // about -6 dBFS
        right[i] *= 0.5 / peak;
    }
    writeOgg("bgm", {left, right}, 0.35);
    report("bgm", true);
}

} // namespace

int main() {
    // Line buffering prints each report line as soon as its file is done.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    effects();
    music();
    return 0;
}
