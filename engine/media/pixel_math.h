// Bilinear sampling and straight-alpha blending for the headless rasterizer, on four channels
// at once (GCC/Clang vector types; SSE2 moves bytes in and out where available). Floats keep
// every result within rounding of exact arithmetic, and four lanes make them as cheap as
// integer tricks: texel values 0..255, a lerp per axis, the vertex colour as a factor, "over"
// blending, rounding half up at the end.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/media/image.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::raster {

using Float4 = float __attribute__((vector_size(16)));  // r, g, b, a

inline Float4 load(const Rgba& p) {
#if defined(__SSE2__)
  uint32_t bits = std::bit_cast<uint32_t>(p);
  __m128i zero = _mm_setzero_si128();
  __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bits)), zero);
  return Float4(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
#else
  return Float4{float(p.r), float(p.g), float(p.b), float(p.a)};
#endif
}

// `v` holds 0..255.5 per channel; truncation after the +0.5 the callers add rounds half up.
inline void store(Rgba& p, Float4 v) {
#if defined(__SSE2__)
  __m128i ints = _mm_cvttps_epi32(__m128(v));
  __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(ints, ints), ints);
  p = std::bit_cast<Rgba>(uint32_t(_mm_cvtsi128_si32(bytes)));
#else
  p = {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(v[3])};
#endif
}

// Two neighbouring texels along one axis, clamped to the edge, and the weight of the second.
struct Tap {
  int i0, i1;
  float w1;
};

// `coord` is 0..1 across `size` texels, clamped; texel centres sit at (i + 0.5) / size.
inline Tap make_tap(double coord, int size) {
  double c = coord > 0 ? std::min(coord, 1.0) : 0.0;  // also NaN
  double t = c * size - 0.5;
  double base = std::floor(t);
  int i = int(base);
  return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), float(t - base)};
}

// Two texture rows and the weight of the second.
struct TexelRows {
  const Rgba* top;
  const Rgba* bottom;
  float wy;
};

inline TexelRows texel_rows(const Image& img, const Tap& ty) {
  return {&img.pixels[size_t(ty.i0) * size_t(img.width)],
          &img.pixels[size_t(ty.i1) * size_t(img.width)], ty.w1};
}

// One texel column filtered vertically, 0..255 per channel.
inline Float4 filter_column(const TexelRows& rows, int i) {
  Float4 top = load(rows.top[i]);
  return top + (load(rows.bottom[i]) - top) * rows.wy;
}

inline Float4 lerp(Float4 a, Float4 b, float t) {
  return a + (b - a) * t;
}

constexpr Float4 kWhite = {255, 255, 255, 255};  // an untextured triangle's "texel"

// The vertex colour divided by 255 twice: a texel (0..255) times it is the source, 0..1.
inline Float4 tint_factor(double r, double g, double b, double a) {
  auto f = [](double c) { return float(std::clamp(c, 0.0, 1.0) / 255.0); };
  return Float4{f(r), f(g), f(b), f(a)};
}

// SDL_BLENDMODE_BLEND: rgb = src * a + dst * (1 - a), alpha = a + dst_a * (1 - a). A source
// with no alpha leaves the pixel as it is; an opaque one replaces it. `s` is 0..1.
inline void blend(Rgba& dst, Float4 s) {
  float a = s[3];
  if (!(a > 0)) return;
  Float4 src = s;
  src[3] = 1;
  Float4 out = a >= 1 ? src * 255.f : src * (a * 255.f) + load(dst) * (1 - a);
  store(dst, out + 0.5f);
}

}  // namespace engine::raster
