// make_sound: synthesizes one of the game's sound effects, named as the `Sounds` enumeration
// names it, into a WAV file.
//
//   make_sound --list sounds.list --name COLOR_RIGHT --out COLOR_RIGHT.wav [--notes notes.txt]
//
// Every clip is scaled to one integrated loudness, the alerts a little above it, so no sound
// jumps out over the others. --notes writes each note's start and end (seconds, one a line), which
// the sound test uses to look for clicks at the notes' edges.
//
// The recipe table below must hold exactly the names of sounds.list (the enumeration's values).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "synth.h"

namespace {

using synth::AddBell;
using synth::AddNoise;
using synth::AddTick;
using synth::AddTone;
using synth::Clip;
using synth::Noise;
using synth::NoteHz;
using synth::Tone;
using synth::Wave;

// A short mallet note: a sine body with a quick bright overtone, like a marimba.
void Mallet(Clip& c, double start, int midi, double amp, double decay = 0.25) {
  AddTone(c, {.start = start,
              .length = decay * 4,
              .freq = NoteHz(midi),
              .amp = amp,
              .env = {0.003, decay, 0.02}});
  AddTone(c, {.start = start,
              .length = decay,
              .freq = NoteHz(midi) * 4,
              .amp = amp * 0.2,
              .env = {0.001, decay * 0.15, 0.01}});
}

// Two-note attention chime, played twice: the wheel is ready.
Clip Alert() {
  Clip c(0.9);
  for (int i = 0; i < 2; ++i) {
    AddBell(c, i * 0.3, NoteHz(86), 0.5, 0.12);
    AddBell(c, i * 0.3 + 0.12, NoteHz(93), 0.45, 0.16);
  }
  return c;
}

// The classic two-step coin.
Clip Coin() {
  Clip c(0.55);
  AddTone(c, {.start = 0,
              .length = 0.08,
              .freq = NoteHz(83),
              .amp = 0.4,
              .wave = Wave::kSoftSquare,
              .env = {0.002, 1.0, 0.01}});
  AddTone(c, {.start = 0.08,
              .length = 0.47,
              .freq = NoteHz(88),
              .amp = 0.4,
              .wave = Wave::kSoftSquare,
              .env = {0.002, 0.14, 0.05}});
  return c;
}

// A low, beating buzz that sags: wrong color.
Clip ColorFail() {
  Clip c(0.42);
  for (double f : {110.0, 116.5}) {
    AddTone(c, {.start = 0,
                .length = 0.42,
                .freq = f,
                .freq_end = f * 0.8,
                .amp = 0.4,
                .wave = Wave::kSoftSaw,
                .env = {0.01, 0.25, 0.06}});
  }
  return c;
}

// Two short buzzes, "uh-uh": the other wrong-color variant.
Clip ColorFail2() {
  Clip c(0.5);
  const double starts[] = {0.0, 0.2};
  const double freqs[] = {165.0, 139.0};
  for (int i = 0; i < 2; ++i) {
    AddTone(c, {.start = starts[i],
                .length = 0.17,
                .freq = freqs[i],
                .freq_end = freqs[i] * 0.94,
                .amp = 0.5,
                .wave = Wave::kSoftSquare,
                .env = {0.008, 0.2, 0.04}});
  }
  return c;
}

// A quick airy swoosh rising in pitch: a color sets off toward its case.
Clip ColorMove() {
  Clip c(0.32);
  AddNoise(c, {.start = 0,
               .length = 0.32,
               .amp = 0.9,
               .cutoff = 600,
               .cutoff_end = 3500,
               .q = 1.5,
               .env = {0.12, 0.15, 0.12},
               .seed = 4});
  AddTone(c, {.start = 0.02,
              .length = 0.28,
              .freq = 500,
              .freq_end = 1100,
              .amp = 0.08,
              .env = {0.08, 0.2, 0.1}});
  return c;
}

// A sparkling two-note chime: the color has landed.
Clip ColorRight() {
  Clip c(0.8);
  AddBell(c, 0.0, NoteHz(84), 0.45, 0.18);
  AddBell(c, 0.07, NoteHz(91), 0.45, 0.25);
  AddBell(c, 0.14, NoteHz(96), 0.2, 0.2);
  return c;
}

// A longer, falling whoosh.
Clip ColorWoosh() {
  Clip c(0.55);
  AddNoise(c, {.start = 0,
               .length = 0.55,
               .amp = 0.9,
               .cutoff = 4000,
               .cutoff_end = 400,
               .q = 1.2,
               .env = {0.15, 0.3, 0.2},
               .seed = 7});
  return c;
}

// The title jingle: a bouncy mallet run up the major chord and a bell on top.
Clip Tintwise() {
  Clip c(1.5);
  const int notes[] = {72, 76, 79, 84, 79, 84};
  const double times[] = {0.0, 0.11, 0.22, 0.33, 0.5, 0.61};
  for (int i = 0; i < 6; ++i) Mallet(c, times[i], notes[i], 0.35);
  for (int note : {72, 76, 79}) Mallet(c, 0.61, note, 0.15, 0.4);
  AddBell(c, 0.61, NoteHz(96), 0.2, 0.3);
  return c;
}

// A rising arpeggio over two octaves that rings out as a chord.
Clip LevelUp() {
  Clip c(1.6);
  const int notes[] = {72, 76, 79, 84, 88, 91, 96};
  for (int i = 0; i < 7; ++i) {
    AddTone(c, {.start = i * 0.08,
                .length = 1.6 - i * 0.08,
                .freq = NoteHz(notes[i]),
                .amp = 0.22,
                .wave = Wave::kTriangle,
                .env = {0.005, 0.35, 0.1}});
  }
  AddBell(c, 0.56, NoteHz(100), 0.2, 0.3);
  AddNoise(c, {.start = 0.5,
               .length = 0.9,
               .amp = 0.15,
               .cutoff = 7000,
               .q = 3,
               .env = {0.05, 0.3, 0.2},
               .seed = 9});
  return c;
}

// A thud and a metallic clank: the hammer knocks out a wrong color.
Clip Hammer() {
  Clip c(0.5);
  AddTone(c, {.start = 0,
              .length = 0.3,
              .freq = 160,
              .freq_end = 55,
              .amp = 0.9,
              .env = {0.002, 0.07, 0.03}});
  AddNoise(c, {.start = 0,
               .length = 0.08,
               .amp = 0.5,
               .cutoff = 1500,
               .q = 0.8,
               .env = {0.001, 0.02, 0.02},
               .seed = 11});
  for (double f : {1250.0, 2930.0, 4210.0}) {
    AddTone(c,
            {.start = 0.005, .length = 0.45, .freq = f, .amp = 0.12, .env = {0.001, 0.09, 0.05}});
  }
  return c;
}

// A warm bloop rising into sparkles: lives granted.
Clip NewLife() {
  Clip c(0.9);
  AddTone(c, {.start = 0,
              .length = 0.35,
              .freq = 330,
              .freq_end = 880,
              .amp = 0.5,
              .env = {0.01, 0.25, 0.08},
              .vibrato_hz = 9,
              .vibrato_depth = 0.01});
  AddBell(c, 0.25, NoteHz(91), 0.3, 0.2);
  AddBell(c, 0.36, NoteHz(96), 0.3, 0.25);
  return c;
}

// Ticks as the wheel's pegs pass the pointer, slowing as the wheel does: the same ease-in-out as
// the spin itself, about 54 segments in 3.4 seconds.
Clip Spin() {
  const double length = 3.4, moving = 0.9 * length, segments = 54.5;
  Clip c(length + 0.1);
  int passed = 0;
  for (int i = 0; i < static_cast<int>(moving * 1000); ++i) {
    const double t = i / 1000.0 / moving;
    const double turned = segments * (3 * t * t - 2 * t * t * t);
    if (turned >= passed + 1) {
      ++passed;
      AddTick(c, i / 1000.0, 1800 + (passed % 2) * 200, 0.6, 100 + passed);
    }
  }
  return c;
}

// A cash-register cha-ching.
Clip Shop() {
  Clip c(0.7);
  AddNoise(c, {.start = 0,
               .length = 0.12,
               .amp = 0.6,
               .cutoff = 5000,
               .q = 1.2,
               .env = {0.002, 0.04, 0.03},
               .seed = 13});
  AddBell(c, 0.1, NoteHz(100), 0.35, 0.15);
  AddBell(c, 0.18, NoteHz(103), 0.4, 0.22);
  return c;
}

// Three falling notes, the last one wobbling: out of lives.
Clip TimeOut() {
  Clip c(1.3);
  const int notes[] = {67, 66, 65};
  for (int i = 0; i < 3; ++i) {
    AddTone(c, {.start = i * 0.25,
                .length = 0.24,
                .freq = NoteHz(notes[i]),
                .amp = 0.5,
                .wave = Wave::kTriangle,
                .env = {0.01, 0.3, 0.05}});
  }
  AddTone(c, {.start = 0.75,
              .length = 0.55,
              .freq = NoteHz(64),
              .freq_end = NoteHz(62),
              .amp = 0.5,
              .wave = Wave::kTriangle,
              .env = {0.01, 0.4, 0.15},
              .vibrato_hz = 6,
              .vibrato_depth = 0.02});
  return c;
}

// A bright little fanfare: two chord stabs and a sparkle.
Clip Yeah() {
  Clip c(0.9);
  for (int note : {72, 76, 79}) {
    AddTone(c, {.start = 0,
                .length = 0.14,
                .freq = NoteHz(note),
                .amp = 0.2,
                .wave = Wave::kSoftSaw,
                .env = {0.005, 0.2, 0.03}});
    AddTone(c, {.start = 0.16,
                .length = 0.7,
                .freq = NoteHz(note + 5),
                .amp = 0.2,
                .wave = Wave::kSoftSaw,
                .env = {0.005, 0.3, 0.15}});
  }
  AddBell(c, 0.16, NoteHz(101), 0.2, 0.2);
  return c;
}

constexpr double kLoudness = -20;  // LUFS, every clip; HAMMER, the peakiest, stays under -1 dBFS
constexpr double kAlertBoost = 2;  // LU: the wheel-ready chime and running out of lives
const std::set<std::string> kAlerts = {"ALERT", "TIME_OUT"};

const std::map<std::string, std::function<Clip()>> kRecipes = {
    {"ALERT", Alert},
    {"COIN", Coin},
    {"COLOR_FAIL", ColorFail},
    {"COLOR_FAIL2", ColorFail2},
    {"COLOR_MOVE", ColorMove},
    {"COLOR_RIGHT", ColorRight},
    {"COLOR_WOOSH", ColorWoosh},
    {"TINTWISE", Tintwise},
    {"LEVEL_UP", LevelUp},
    {"HAMMER", Hammer},
    {"NEW_LIFE", NewLife},
    {"SPIN", Spin},
    {"SHOP", Shop},
    {"TIME_OUT", TimeOut},
    {"YEAH", Yeah},
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_sound: %s\n", message.c_str());
  std::exit(1);
}

void CheckList(const std::string& file) {
  std::ifstream in(file);
  if (!in) Fail("cannot read the sound list " + file);
  std::set<std::string> listed;
  for (std::string name; in >> name;) {
    if (name[0] == '#') {
      std::getline(in, name);
      continue;
    }
    if (!kRecipes.count(name)) Fail("no recipe for the listed sound " + name);
    listed.insert(name);
  }
  for (const auto& [name, recipe] : kRecipes) {
    if (!listed.count(name)) Fail("sound " + name + " has a recipe but is missing from " + file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
  if (!args.count("--list") || !args.count("--name") || !args.count("--out")) {
    Fail("usage: make_sound --list sounds.list --name SOUND --out FILE.wav");
  }
  CheckList(args["--list"]);
  const auto recipe = kRecipes.find(args["--name"]);
  if (recipe == kRecipes.end()) Fail("unknown sound " + args["--name"]);
  Clip clip = recipe->second();
  const double target = kLoudness + (kAlerts.count(args["--name"]) ? kAlertBoost : 0);
  if (!synth::Finish(clip, target)) Fail(args["--name"] + " would clip at its loudness target");
  if (!synth::WriteWav(clip, args["--out"])) Fail("cannot write " + args["--out"]);
  if (args.count("--notes")) {
    std::set<std::pair<double, double>> notes(clip.notes.begin(), clip.notes.end());
    std::ofstream out(args["--notes"]);
    for (auto [start, end] : notes) out << start << " " << end << "\n";
    if (!out) Fail("cannot write " + args["--notes"]);
  }
  return 0;
}
