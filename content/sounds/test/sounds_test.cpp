// Checks the built sound effects: one WAV per Sounds value, 44.1 kHz 16-bit PCM, matched in
// loudness and below full scale, starting and ending in silence with no DC offset, no click at any
// note's edge, of a sensible length, and no two alike.
// Run as: sounds_test <sounds.list> <Sounds dir> <notes dir (make_sound --notes, one per sound)>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "synth.h"

namespace {

std::string g_list, g_dir, g_notes;

// Energy above 12 kHz in a note's first or last millisecond, dB of full scale.
constexpr double kMaxEdgeDb = -60;

// The Sounds enumeration, values 0 to 14 in order.
const std::vector<std::string> kSounds = {"ALERT",      "COIN",        "COLOR_FAIL",  "COLOR_FAIL2",
                                          "COLOR_MOVE", "COLOR_RIGHT", "COLOR_WOOSH", "TINTWISE",
                                          "LEVEL_UP",   "HAMMER",      "NEW_LIFE",    "SPIN",
                                          "SHOP",       "TIME_OUT",    "YEAH"};

struct Wav {
  bool ok = false;
  std::string error;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<double> samples;  // first channel, full scale = 1
  double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

uint32_t Le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Walks the RIFF chunks rather than assuming a 44-byte header.
Wav ReadWav(const std::string& path) {
  Wav w;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    w.error = "not a RIFF/WAVE file";
    return w;
  }
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + at, b.begin() + at + 4);
    const uint32_t size = Le(&b[at + 4], 4);
    const unsigned char* body = &b[at + 8];
    if (at + 8 + size > b.size()) break;
    if (id == "fmt " && size >= 16) {
      w.format = Le(body, 2);
      w.channels = Le(body + 2, 2);
      w.rate = Le(body + 4, 4);
      w.bits = Le(body + 14, 2);
    } else if (id == "data" && w.bits == 16 && w.channels > 0) {
      for (size_t i = 0; i + 2 * w.channels <= size; i += 2 * w.channels) {
        w.samples.push_back(static_cast<int16_t>(Le(body + i, 2)) / 32768.0);
      }
    }
    at += 8 + size + (size & 1);
  }
  w.ok = w.format == 1 && !w.samples.empty();
  if (!w.ok) w.error = "no 16-bit PCM data";
  return w;
}

Wav Load(const std::string& name) {
  return ReadWav(g_dir + "/" + name + ".wav");
}

TEST(Sounds, ListNamesEveryValueOfTheEnumerationInOrder) {
  std::ifstream in(g_list);
  std::vector<std::string> listed;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') listed.push_back(line);
  }
  EXPECT_EQ(listed, kSounds);
}

TEST(Sounds, EachIsA44kHz16BitPcmClipOfSensibleLength) {
  for (const std::string& name : kSounds) {
    SCOPED_TRACE(name);
    const Wav w = Load(name);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(w.rate, 44100u);
    EXPECT_EQ(w.bits, 16);
    EXPECT_GE(w.channels, 1);
    EXPECT_GE(w.Seconds(), 0.1);
    EXPECT_LE(w.Seconds(), 4.0);
  }
}

TEST(Sounds, EachPeaksBelowFullScaleWithoutDcOffset) {
  for (const std::string& name : kSounds) {
    SCOPED_TRACE(name);
    const Wav w = Load(name);
    ASSERT_TRUE(w.ok) << w.error;
    double peak = 0, sum = 0;
    for (double v : w.samples) {
      peak = std::max(peak, std::fabs(v));
      sum += v;
    }
    EXPECT_GE(peak, 0.1);   // audible
    EXPECT_LE(peak, 0.95);  // about -0.5 dBFS: headroom, no clipping
    EXPECT_LT(std::fabs(sum / w.samples.size()), 0.01);
  }
}

// One integrated loudness for all, the two alerts (the wheel is ready, out of lives) a little
// above it: peak-normalized clips differed by 13 dB, a wrong-color buzz 8.6 dB over the chime.
TEST(Sounds, AreMatchedInLoudnessWithTheAlertsALittleAbove) {
  const std::set<std::string> alerts = {"ALERT", "TIME_OUT"};
  std::map<std::string, double> lufs;
  double low = 0, high = -100, rest = 0;
  for (const std::string& name : kSounds) {
    const Wav w = Load(name);
    ASSERT_TRUE(w.ok) << name << ": " << w.error;
    lufs[name] = synth::IntegratedLoudness(w.samples, static_cast<int>(w.rate));
    if (alerts.count(name)) continue;
    low = std::min(low, lufs[name]);
    high = std::max(high, lufs[name]);
    rest += lufs[name] / static_cast<double>(kSounds.size() - alerts.size());
  }
  EXPECT_LE(high - low, 1.0) << "loudness spread of the sounds, LU";
  for (const std::string& name : alerts) {
    EXPECT_GE(lufs[name] - rest, 1.0) << name;
    EXPECT_LE(lufs[name] - rest, 4.0) << name;
  }
}

// A 4th-order Butterworth high pass: what is left of a clip above `hz`.
std::vector<double> HighPass(const std::vector<double>& in, double hz, double rate) {
  std::vector<double> out = in;
  for (double q : {0.54119610, 1.3065630}) {
    const double w = 2 * M_PI * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const double a0 = 1 + alpha, b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, a1 = -2 * c / a0,
                 a2 = (1 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : out) {
      const double y = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = v, y2 = y1, y1 = y, v = y;
    }
  }
  return out;
}

double RmsDb(const std::vector<double>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) sum += s[i] * s[i];
  return 10 *
         std::log10(std::max(sum / static_cast<double>(std::max<size_t>(1, to - from)), 1e-20));
}

// A note that starts or stops on a step or a sharp corner clicks: a burst of energy across the
// whole band, which shows above 12 kHz, where the tonal sounds have almost nothing. Sounds with
// content of their own up there (noise, metal, bright ticks) may not be brighter at a note's edge
// than 4 ms into it. An edge where another note does the opposite (one ends as the next starts)
// belongs to that other note's check.
TEST(Sounds, NoNoteClicksInOrOut) {
  const std::set<std::string> bright = {"COLOR_MOVE", "LEVEL_UP", "HAMMER", "SPIN", "SHOP"};
  for (const std::string& name : kSounds) {
    SCOPED_TRACE(name);
    const Wav w = Load(name);
    ASSERT_TRUE(w.ok) << w.error;
    std::ifstream in(g_notes + "/" + name + ".txt");
    ASSERT_TRUE(in) << "no note list";
    std::vector<std::pair<double, double>> notes;
    for (double start, end; in >> start >> end;) notes.emplace_back(start, end);
    ASSERT_FALSE(notes.empty());
    const std::vector<double> high = HighPass(w.samples, 12000, w.rate);
    const size_t ms = w.rate / 1000;
    auto near = [&](double t, bool starts) {
      for (auto [start, end] : notes)
        if (std::fabs((starts ? start : end) - t) < 0.005) return true;
      return false;
    };
    for (auto [start, end] : notes) {
      const size_t a = static_cast<size_t>(start * w.rate), b = static_cast<size_t>(end * w.rate);
      if (b < a + 10 * ms) continue;  // no inside to compare with
      struct Edge {
        const char* what;
        double at, edge, inside;
      };
      const Edge edges[] = {
          {"clicks in", start, RmsDb(high, a, a + ms), RmsDb(high, a + 4 * ms, a + 5 * ms)},
          {"clicks out", end, RmsDb(high, b - ms, b), RmsDb(high, b - 5 * ms, b - 4 * ms)}};
      for (const Edge& e : edges) {
        if (near(e.at, e.at == end)) continue;
        const double limit = bright.count(name) ? std::max(e.inside + 3, kMaxEdgeDb) : kMaxEdgeDb;
        EXPECT_LT(e.edge, limit) << "the note at " << start << " s " << e.what << " at " << e.at
                                 << " s";
      }
    }
  }
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += b[i] * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1.0;
}

TEST(Sounds, NoTwoAreAlike) {
  std::vector<Wav> all;
  for (const std::string& name : kSounds) all.push_back(Load(name));
  for (size_t i = 0; i < all.size(); ++i) {
    for (size_t j = i + 1; j < all.size(); ++j) {
      EXPECT_LT(std::fabs(Correlation(all[i].samples, all[j].samples)), 0.5)
          << kSounds[i] << " and " << kSounds[j];
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: sounds_test <sounds.list> <Sounds dir> <notes dir>\n");
    return 2;
  }
  g_list = argv[1];
  g_dir = argv[2];
  g_notes = argv[3];
  return RUN_ALL_TESTS();
}
