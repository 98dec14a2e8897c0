// A tiny additive synthesizer for the game's sound effects: tones with envelopes and pitch
// glides, bell-like partials, filtered noise, and a WAV writer. Everything is computed in double
// precision from fixed seeds, so the same recipe always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;

struct Clip {
  std::vector<double> samples;
  explicit Clip(double seconds) : samples(static_cast<size_t>(seconds * kRate), 0.0) {}
  double Seconds() const { return static_cast<double>(samples.size()) / kRate; }
};

enum class Wave { kSine, kTriangle, kSoftSquare, kSoftSaw };

// Attack, then an exponential decay with time constant `decay`, and a short release at the end.
struct Envelope {
  double attack = 0.005;
  double decay = 0.2;
  double release = 0.02;
};

struct Tone {
  double start = 0, length = 0.2;
  double freq = 440, freq_end = 0;  // freq_end 0: no glide
  double amp = 0.5;
  Wave wave = Wave::kSine;
  Envelope env;
  double vibrato_hz = 0, vibrato_depth = 0;  // depth as a fraction of the frequency
};

void AddTone(Clip& clip, const Tone& tone);
// A struck bell or chime: inharmonic partials that die away faster the higher they are.
void AddBell(Clip& clip, double start, double freq, double amp, double decay);
// A wooden or plastic tick: a very short bright tone and a breath of noise.
void AddTick(Clip& clip, double start, double freq, double amp, uint32_t seed);

struct Noise {
  double start = 0, length = 0.3;
  double amp = 0.5;
  double cutoff = 2000, cutoff_end = 0;  // band-pass centre in Hz, swept when cutoff_end > 0
  double q = 1.0;
  Envelope env;
  uint32_t seed = 1;
};
void AddNoise(Clip& clip, const Noise& noise);

// Peak-normalizes to `peak` of full scale and fades both ends so no clip starts or stops on a step.
void Finish(Clip& clip, double peak = 0.89);

// 16-bit mono PCM WAV.
bool WriteWav(const Clip& clip, const std::string& path);

double NoteHz(int midi);  // 69 = A4 = 440 Hz

}  // namespace synth
