/*
 * Builds sounds by adding voices into a clip's sample buffer, then levels the result and stores
 * it. AddTone and AddNoise do the mixing, and AddBell and AddTick only fill in their parameters;
 * every voice is summed, so voices can overlap freely. Level shapes each voice's loudness over
 * time, and Shape gives a tone its waveform. Finish belongs after the last voice, since it
 * measures and rescales the whole mix, and WriteWav comes last because it clips whatever still
 * exceeds full scale.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace synth {
namespace {

double Shape(Wave wave, double phase) {  // phase in turns
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::kSine:
      return std::sin(2 * M_PI * p);
    case Wave::kTriangle:
      return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::kSoftSquare:  // a few odd harmonics: square-ish without aliasing fizz
      return (std::sin(2 * M_PI * p) + std::sin(6 * M_PI * p) / 3 + std::sin(10 * M_PI * p) / 5) *
             0.8;
    case Wave::kSoftSaw:
      return (std::sin(2 * M_PI * p) - std::sin(4 * M_PI * p) / 2 + std::sin(6 * M_PI * p) / 3 -
              std::sin(8 * M_PI * p) / 4) *
             0.6;
  }
  return 0;
}

double Ramp(double x) {  // 0 to 1 with a flat start and end
  return 0.5 - 0.5 * std::cos(M_PI * std::clamp(x, 0.0, 1.0));
}

// Attack and release multiply, so a note shorter than the two together never reaches full level.
// Decay counts from the end of the attack: with attack 0.004 and decay 0.008, the level at 0.012 s
// is exp(-1), about 0.37. Decay has no minimum here and must be above zero.
double Level(const Envelope& env, double t, double length) {
  if (t < 0 || t >= length) return 0;
  const double attack = std::max(env.attack, kMinRamp);
  const double release = std::max(env.release, kMinRamp);
  double a = t < attack ? Ramp(t / attack) : std::exp(-(t - attack) / env.decay);
  const double left = length - t;
  if (left < release) a *= Ramp(left / release);
  return a;
}

// Holds the last two inputs and outputs, so one instance serves one signal, fed in order from
// silence.
struct Biquad {
  double b0, b1, b2, a1, a2;  // normalized by a0
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The two stages of the BS.1770 K-weighting filter at any rate: a high shelf (+4 dB above about
// 1.7 kHz, the head's effect) and a high pass at 38 Hz.
std::vector<double> KWeighted(const std::vector<double>& in, int rate) {
  const double shelf_db = 3.99984385397, shelf_q = 0.7071752369554193, shelf_hz = 1681.974450955533;
  const double pass_q = 0.5003270373253953, pass_hz = 38.13547087613982;
  // A is the square root of the shelf's linear gain, hence 40 rather than 20: 4 dB gives about
  // 1.26, and A squared about 1.58.
  double w = 2 * M_PI * shelf_hz / rate, A = std::pow(10, shelf_db / 40);
  double alpha = std::sin(w) / (2 * shelf_q), c = std::cos(w), r = 2 * std::sqrt(A) * alpha;
  double a0 = (A + 1) - (A - 1) * c + r;
  Biquad shelf{A * ((A + 1) + (A - 1) * c + r) / a0, -2 * A * ((A - 1) + (A + 1) * c) / a0,
               A * ((A + 1) + (A - 1) * c - r) / a0, 2 * ((A - 1) - (A + 1) * c) / a0,
               ((A + 1) - (A - 1) * c - r) / a0};
  w = 2 * M_PI * pass_hz / rate, alpha = std::sin(w) / (2 * pass_q), c = std::cos(w);
  a0 = 1 + alpha;
  Biquad pass{(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
  std::vector<double> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = pass(shelf(in[i]));
  return out;
}

// The state must not be zero, because zero maps to itself and the noise would be silent.
uint32_t XorShift(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

}  // namespace

double NoteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void AddTone(Clip& clip, const Tone& tone) {
  clip.notes.emplace_back(tone.start, std::min(tone.start + tone.length, clip.Seconds()));
  const size_t first = static_cast<size_t>(tone.start * kRate);
  const size_t count = static_cast<size_t>(tone.length * kRate);
  // Without a glide the ratio end / freq is 1 and the pitch holds. From 400 to 1600 Hz, the
  // midpoint is 800, not 1000. The starting frequency must be above zero.
  const double end = tone.freq_end > 0 ? tone.freq_end : tone.freq;
  double phase = 0;
  for (size_t i = 0; i < count && first + i < clip.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Exponential glide sounds even to the ear.
    double f = tone.freq * std::pow(end / tone.freq, t / tone.length);
    if (tone.vibrato_hz > 0) f *= 1 + tone.vibrato_depth * std::sin(2 * M_PI * tone.vibrato_hz * t);
    // Summing the phase step by step keeps the wave continuous while glide and vibrato change f;
    // computing f * t would make it jump.
    phase += f / kRate;
    clip.samples[first + i] += tone.amp * Level(tone.env, t, tone.length) * Shape(tone.wave, phase);
  }
}

void AddBell(Clip& clip, double start, double freq, double amp, double decay) {
  // Partial ratios of a small struck bar; higher partials are quieter and shorter.
  const double ratios[] = {1.0, 2.0, 2.76, 4.07, 5.4};
  const double levels[] = {1.0, 0.35, 0.3, 0.12, 0.08};
  for (int i = 0; i < 5; ++i) {
    Tone t;
    t.start = start;
    t.freq = freq * ratios[i];
    t.amp = amp * levels[i];
    // With decay 1, the partials' time constants run 1, 0.56, 0.38, 0.29 and 0.24 s. Level raises
    // the 2 ms attack to kMinRamp.
    t.env = {0.002, decay / (1 + i * 0.8), 0.01};
    // After five time constants the fundamental is below 1% of its peak. Cutting the length at the
    // clip's end keeps the release ramp inside the buffer.
    t.length = std::min(decay * 5, clip.Seconds() - start);
    AddTone(clip, t);
  }
}

void AddTick(Clip& clip, double start, double freq, double amp, uint32_t seed) {
  Tone t;
  t.start = start;
  t.length = 0.04;
  t.freq = freq;
  t.freq_end = freq * 0.8;
  t.amp = amp;
  t.wave = Wave::kTriangle;
  t.env = {0.0008, 0.008, 0.004};
  AddTone(clip, t);
  Noise n;
  n.start = start;
  n.length = 0.02;
  n.amp = amp * 0.6;
  n.cutoff = 4000;
  n.q = 2;
  n.env = {0.0005, 0.004, 0.003};
  n.seed = seed;
  AddNoise(clip, n);
}

void AddNoise(Clip& clip, const Noise& noise) {
  clip.notes.emplace_back(noise.start, std::min(noise.start + noise.length, clip.Seconds()));
  const size_t first = static_cast<size_t>(noise.start * kRate);
  const size_t count = static_cast<size_t>(noise.length * kRate);
  const double end = noise.cutoff_end > 0 ? noise.cutoff_end : noise.cutoff;
  // Unsigned arithmetic wraps by definition, and the added constant gives seed 0 a nonzero state.
  uint32_t state = noise.seed * 2654435761u + 12345u;
  // Chamberlin state-variable filter, band-pass output.
  double low = 0, band = 0;
  for (size_t i = 0; i < count && first + i < clip.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double fc = noise.cutoff * std::pow(end / noise.cutoff, t / noise.length);
    // The cap at kRate / 6, or 7350 Hz, holds f to at most 1, as this filter turns unstable when f
    // grows large.
    const double f = 2 * std::sin(M_PI * std::min(fc, kRate / 6.0) / kRate);
    const double white = (XorShift(state) / 4294967296.0) * 2 - 1;
    const double high = white - low - band / noise.q;
    band += f * high;
    // Uses the band value just updated; the filter depends on this order.
    low += f * band;
    clip.samples[first + i] += noise.amp * Level(noise.env, t, noise.length) * band;
  }
}

double IntegratedLoudness(const std::vector<double>& samples, int rate) {
  const std::vector<double> k = KWeighted(samples, rate);
  // At 44100 Hz a block is 17640 samples and a hop 4410, so one second yields seven overlapping
  // blocks.
  const size_t block = static_cast<size_t>(0.4 * rate), hop = block / 4;
  std::vector<double> powers;  // mean square per block
  // The at == 0 case lets a short or empty clip through as a single block; in longer clips, a tail
  // that doesn't fill a block is left out.
  for (size_t at = 0; at == 0 || at + block <= k.size(); at += hop) {
    const size_t end = std::min(k.size(), at + block);
    double sum = 0;
    for (size_t i = at; i < end; ++i) sum += k[i] * k[i];
    powers.push_back(end > at ? sum / static_cast<double>(end - at) : 0);
    if (end == k.size()) break;
  }
  // The floor keeps silence finite, at about -200.7, instead of taking the log of zero.
  auto lufs = [](double power) { return -0.691 + 10 * std::log10(std::max(power, 1e-20)); };
  auto gated_mean = [&](double gate) {
    double sum = 0;
    int n = 0;
    for (double p : powers)
      if (lufs(p) > gate) sum += p, ++n;
    return n ? sum / n : 0.0;
  };
  // Blocks at -20 and -40 average about -23, so the gate lands near -33, the quiet block drops out
  // and the result is -20.
  const double relative_gate = lufs(gated_mean(-70)) - 10;
  return lufs(gated_mean(relative_gate));
}

bool Finish(Clip& clip, double lufs, double peak_ceiling) {
  auto& s = clip.samples;
  // The quarter-length limit keeps the two fades from overlapping in very short clips.
  const size_t fade_in = std::min(s.size() / 4, static_cast<size_t>(0.003 * kRate));
  const size_t fade_out = std::min(s.size() / 4, static_cast<size_t>(0.015 * kRate));
  for (size_t i = 0; i < fade_in; ++i) s[i] *= 0.5 - 0.5 * std::cos(M_PI * i / fade_in);
  for (size_t i = 0; i < fade_out; ++i) {
    s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(M_PI * i / fade_out);
  }
  // Measured after the fades, since they lower the loudness. Going from -22 to -16 takes a gain of
  // about 2.
  const double gain = std::pow(10, (lufs - IntegratedLoudness(s)) / 20);
  double top = 0;
  for (double& v : s) {
    v *= gain;
    top = std::max(top, std::fabs(v));
  }
  // The samples are already scaled in place, even when this is false.
  return top <= peak_ceiling;
}

bool WriteWav(const Clip& clip, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Writes bytes lowest first, as WAV requires, whatever the host's byte order.
  auto u32 = [f](uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [f](uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const uint32_t data_bytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8, plus the data.
  u32(36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data_bytes);
  for (double v : clip.samples) {
    // Without the clamp, a louder sample would wrap around in the 16-bit cast. Full scale maps to
    // 32767 and -32767.
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  // Closing flushes buffered data, so a full disk may show up only here.
  return std::fclose(f) == 0;
}

}  // namespace synth
