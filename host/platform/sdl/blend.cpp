#include "host/platform/sdl/blend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Eight pixels a step where the processor has the wider registers: the same
// steps, so the same pixels.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BRICKLING_BLEND_AVX2 1
#else
#define BRICKLING_BLEND_AVX2 0
#endif

namespace host {

namespace {

// One pixel as SDL's general blitter blends it.
inline Uint32 BlendOne(Uint32 s, Uint32 d, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
  const Uint32 sa = (s >> 24) * ma / 255;
  Uint32 sr = ((s >> 16) & 0xff) * mr / 255, sg = ((s >> 8) & 0xff) * mg / 255, sb = (s & 0xff) * mb / 255;
  if (sa < 255) {
    sr = sr * sa / 255;
    sg = sg * sa / 255;
    sb = sb * sa / 255;
  }
  const Uint32 k = 255 - sa;
  const Uint32 dr = sr + k * ((d >> 16) & 0xff) / 255, dg = sg + k * ((d >> 8) & 0xff) / 255;
  const Uint32 db = sb + k * (d & 0xff) / 255, da = sa + k * (d >> 24) / 255;
  return (da << 24) | (dr << 16) | (dg << 8) | db;
}

#if defined(__SSE2__)
// x / 255 rounded down, exact for every 16-bit x (products of two bytes):
// x * 0x8081 >> 23, the high half of the product shifted by 7.
inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Two pixels, a 16-bit lane a channel (b, g, r, a): BlendOne's steps side by
// side. Multiplying a channel by 255 and dividing leaves it as it was, so
// the steps SDL skips for an opaque pixel change nothing when taken.
inline __m128i BlendTwo(__m128i s, __m128i d, __m128i mod) {
  const __m128i ones = _mm_set1_epi16(255);
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  s = Div255(_mm_mullo_epi16(s, mod));
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
  const __m128i premul = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, ones));
  s = Div255(_mm_mullo_epi16(s, premul));
  return _mm_add_epi16(s, Div255(_mm_mullo_epi16(_mm_sub_epi16(ones, a), d)));
}
#endif

#if BRICKLING_BLEND_AVX2
__attribute__((target("avx2"))) inline __m256i Div255x(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// BlendTwo on four pixels: unpacking, shuffling and packing keep to each
// 128-bit half, so the halves are BlendTwo's steps side by side.
__attribute__((target("avx2"))) inline __m256i BlendFour(__m256i s, __m256i d, __m256i mod) {
  const __m256i ones = _mm256_set1_epi16(255);
  const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  s = Div255x(_mm256_mullo_epi16(s, mod));
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xff), 0xff);
  const __m256i premul = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, a), _mm256_and_si256(alphaLanes, ones));
  s = Div255x(_mm256_mullo_epi16(s, premul));
  return _mm256_add_epi16(s, Div255x(_mm256_mullo_epi16(_mm256_sub_epi16(ones, a), d)));
}

// The row's first pixels, eight at a time; returns how many it blended.
__attribute__((target("avx2"))) int BlendRowAvx2(const Uint32* in, Uint32* out, int n, Uint8 r, Uint8 g, Uint8 b,
                                                 Uint8 a, Uint32 keep) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i mod = _mm256_set_epi16(a, r, g, b, a, r, g, b, a, r, g, b, a, r, g, b);
  const __m256i keep8 = _mm256_set1_epi32(static_cast<int>(keep));
  const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  const bool plain = (r & g & b & a) == 0xff;
  int done = 0;
  for (; n - done >= 8; done += 8, in += 8, out += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i alpha = _mm256_and_si256(s, alphas);
    if (_mm256_testz_si256(s, alphas)) {  // all clear
      if (keep != 0xffffffffu) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_and_si256(d, keep8));
      }
      continue;
    }
    if (plain && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphas)) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_and_si256(s, keep8));
      continue;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    const __m256i lo = BlendFour(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mod);
    const __m256i hi = BlendFour(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mod);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_and_si256(_mm256_packus_epi16(lo, hi), keep8));
  }
  return done;
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

}  // namespace

void BlendTinted(const Uint32* src, int pitch, int w, int h, SDL_Surface* dst, int x, int y, Uint8 r, Uint8 g,
                 Uint8 b, Uint8 a) {
  const SDL_Rect& clip = dst->clip_rect;
  const int x0 = std::max(x, clip.x), y0 = std::max(y, clip.y);
  const int x1 = std::min(x + w, clip.x + clip.w), y1 = std::min(y + h, clip.y + clip.h);
  if (x1 <= x0 || y1 <= y0) return;
  // A target without alpha (a window's surface) keeps that byte clear, as SDL does.
  const Uint32 keep = dst->format->Amask ? 0xffffffffu : 0x00ffffffu;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i mod = _mm_set_epi16(a, r, g, b, a, r, g, b);
  const __m128i keep4 = _mm_set1_epi32(static_cast<int>(keep));
  const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const bool plain = (r & g & b & a) == 0xff;
#endif
#if BRICKLING_BLEND_AVX2
  const bool wide = HasAvx2();
#endif
  for (int yy = y0; yy < y1; ++yy) {
    const Uint32* in = src + static_cast<ptrdiff_t>(yy - y) * pitch + (x0 - x);
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + static_cast<ptrdiff_t>(yy) * dst->pitch) + x0;
    int n = x1 - x0;
#if BRICKLING_BLEND_AVX2
    if (wide && n >= 8) {
      const int done = BlendRowAvx2(in, out, n, r, g, b, a, keep);
      in += done;
      out += done;
      n -= done;
    }
#endif
#if defined(__SSE2__)
    for (; n >= 4; n -= 4, in += 4, out += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      // Four clear pixels leave the target as it was; four opaque ones, not
      // tinted or faded, replace it: what the blend gives, without its steps.
      const __m128i alpha = _mm_and_si128(s, alphas);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) {
        if (keep != 0xffffffffu) {
          const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_and_si128(d, keep4));
        }
        continue;
      }
      if (plain && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphas)) == 0xffff) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_and_si128(s, keep4));
        continue;
      }
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
      const __m128i lo = BlendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod);
      const __m128i hi = BlendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_and_si128(_mm_packus_epi16(lo, hi), keep4));
    }
#endif
    for (; n > 0; --n, ++in, ++out) *out = BlendOne(*in, *out, r, g, b, a) & keep;
  }
}

}  // namespace host
