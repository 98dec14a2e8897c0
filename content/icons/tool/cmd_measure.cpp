// `measure`: per-icon size and decode time of the shipped sprites as PNG and as lossless WebP,
// the figures behind the choice of format (see content/README.md).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "codec.h"
#include "commands.h"

namespace tintwise::content {

// --icons <dir of <frame>.json and sprites> --count <icons>
int MeasureCommand(const Args& args) {
  const std::string& dir = Arg(args, "icons");
  size_t count = std::stoul(Arg(args, "count"));
  std::vector<std::string> factFiles;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".json") factFiles.push_back(e.path().string());
  // Directory iteration has no defined order; sorting makes the same count pick the same icons on
  // each run.
  std::sort(factFiles.begin(), factFiles.end());
  if (factFiles.size() > count) factFiles.resize(count);
  // Slot 0 is PNG and slot 1 is WebP in all these arrays, matching the order of formats.
  double bytes[2] = {0, 0}, seconds[2] = {0, 0};
  std::vector<double> perIconBytes[2], perIconMs[2];
  const ImageFormat formats[2] = {ImageFormat::PNG, ImageFormat::WEBP};
  for (auto& path : factFiles) {
    // Sums over all sprites of one icon, since the figures are per icon and not per sprite.
    double iconBytes[2] = {0, 0}, iconSeconds[2] = {0, 0};
    std::vector<uint8_t> text = ReadFile(path);
    nlohmann::json facts = nlohmann::json::parse(text.begin(), text.end());
    for (auto& sprite : facts.at("sprites")) {
      // The stored sprite may be in either format; both encodings start from the same decoded
      // pixels.
      Image image = Decode(ReadFile(dir + "/" + sprite.get<std::string>()));
      for (int f = 0; f < 2; ++f) {
        std::vector<uint8_t> encoded = Encode(image, formats[f]);
        iconBytes[f] += double(encoded.size());
        // The clock starts after encoding, so only decoding is timed.
        auto start = std::chrono::steady_clock::now();
        // Five runs are averaged to steady short timings: 10 ms in total counts as 2 ms.
        for (int repeat = 0; repeat < 5; ++repeat) Decode(encoded);
        iconSeconds[f] +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 5;
      }
    }
    for (int f = 0; f < 2; ++f) {
      bytes[f] += iconBytes[f];
      seconds[f] += iconSeconds[f];
      perIconBytes[f].push_back(iconBytes[f] / 1024);
      perIconMs[f].push_back(iconSeconds[f] * 1000);
    }
  }
  // Takes the values by copy, so sorting leaves the caller's list alone. The index is rounded down
  // without interpolation: for ten values and q = 0.9 it is size_t(8.1) = 8, the ninth smallest,
  // and q = 1 gives the largest.
  auto quantile = [](std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[size_t(q * double(v.size() - 1))];
  };
  double n = double(factFiles.size());
  for (int f = 0; f < 2; ++f) {
    // These are means, the totals divided by the number of icons; the quantiles below show how far
    // single icons stray from them.
    std::printf("%-5s %zu icons: %.1f KiB and %.2f ms decode per icon (picture and all layers)\n",
                Extension(formats[f]), factFiles.size(), bytes[f] / n / 1024,
                seconds[f] / n * 1000);
    std::printf(
        "      per icon, median / 90th percentile / largest: %.1f / %.1f / %.1f KiB, %.2f / %.2f / "
        "%.2f ms\n",
        quantile(perIconBytes[f], 0.5), quantile(perIconBytes[f], 0.9),
        quantile(perIconBytes[f], 1.0), quantile(perIconMs[f], 0.5), quantile(perIconMs[f], 0.9),
        quantile(perIconMs[f], 1.0));
  }
  return 0;
}

}  // namespace tintwise::content
