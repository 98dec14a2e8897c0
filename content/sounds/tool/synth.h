// A tiny additive synthesizer for the game's sound effects: tones with envelopes and pitch
// glides, bell-like partials, filtered noise, and a WAV writer. Everything is computed in double
// precision from fixed seeds, so the same recipe always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;

// Every note's envelope opens and closes with a raised-cosine ramp at least this long: a step or a
// sharp corner in the envelope is heard as a click, a full-band line in the spectrogram.
inline constexpr double kMinRamp = 0.004;

struct Clip {
  std::vector<double> samples;
  std::vector<std::pair<double, double>> notes;  // start and end of every tone and noise, seconds
  explicit Clip(double seconds) : samples(static_cast<size_t>(seconds * kRate), 0.0) {}
  double Seconds() const { return static_cast<double>(samples.size()) / kRate; }
};

enum class Wave { kSine, kTriangle, kSoftSquare, kSoftSaw };

// Attack, then an exponential decay with time constant `decay`, and a short release at the end.
// Attack and release are raised-cosine ramps of at least kMinRamp.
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

// Integrated loudness in LUFS (ITU-R BS.1770: K-weighted, 400 ms blocks gated at -70 LUFS and
// 10 LU under their mean); a clip shorter than a block is one block.
double IntegratedLoudness(const std::vector<double>& samples, int rate = kRate);

// Fades both ends so no clip starts or stops on a step, then scales to `lufs` integrated
// loudness. Returns false when that would put the peak above `peak_ceiling` (about -1 dBFS).
bool Finish(Clip& clip, double lufs, double peak_ceiling = 0.89);

// 16-bit mono PCM WAV.
bool WriteWav(const Clip& clip, const std::string& path);

double NoteHz(int midi);  // 69 = A4 = 440 Hz

}  // namespace synth
