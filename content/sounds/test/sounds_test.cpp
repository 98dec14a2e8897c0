// Checks the built sound effects: one WAV per Sounds value, 44.1 kHz 16-bit PCM, peak-normalized,
// starting and ending in silence with no DC offset, of a sensible length, and no two alike.
// Run as: sounds_test <sounds.list> <Sounds dir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_list, g_dir;

// The Sounds enumeration, values 0 to 15 in order.
const std::vector<std::string> kSounds = {"ALERT",      "COIN",        "COLOR_FAIL",  "COLOR_FAIL2",
                                          "COLOR_MOVE", "COLOR_RIGHT", "COLOR_WOOSH", "TINTWISE",
                                          "LEVEL_UP",   "HAMMER",      "NEW_LIFE",    "SPIN",
                                          "SHOP",       "TIME_OUT",    "YEAH",        "BUTTON"};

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

TEST(Sounds, EachIsPeakNormalizedWithoutDcOffset) {
  for (const std::string& name : kSounds) {
    SCOPED_TRACE(name);
    const Wav w = Load(name);
    ASSERT_TRUE(w.ok) << w.error;
    double peak = 0, sum = 0;
    for (double v : w.samples) {
      peak = std::max(peak, std::fabs(v));
      sum += v;
    }
    EXPECT_GE(peak, 0.85);  // about -1 dBFS
    EXPECT_LE(peak, 0.95);
    EXPECT_LT(std::fabs(sum / w.samples.size()), 0.01);
  }
}

TEST(Sounds, EachStartsAndEndsInSilence) {
  const size_t edge = 10;  // about a quarter of a millisecond
  for (const std::string& name : kSounds) {
    SCOPED_TRACE(name);
    const Wav w = Load(name);
    ASSERT_TRUE(w.ok) << w.error;
    ASSERT_GT(w.samples.size(), 2 * edge);
    for (size_t i = 0; i < edge; ++i) {
      EXPECT_LT(std::fabs(w.samples[i]), 0.02) << "sample " << i << " clicks in";
      EXPECT_LT(std::fabs(w.samples[w.samples.size() - 1 - i]), 0.02)
          << "sample " << i << " from the end clicks out";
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: sounds_test <sounds.list> <Sounds dir>\n");
    return 2;
  }
  g_list = argv[1];
  g_dir = argv[2];
  return RUN_ALL_TESTS();
}
