// Surface textures: wrapping paper, cardboard, fuse cord, ground, the scorch mark, and the
// overlays that burn items (char over paper, a sparkler's burnt rod and bare handle). All but
// the scorch tile seamlessly: their noise is periodic over the texture.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/threads.h"
#include "platform/render/texture_gen.h"
#include "platform/render/texture_noise.h"

namespace fw::texgen {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Rgb {
  float r, g, b;
};
inline Rgb rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Rgb scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline void put(Image& img, int x, int y, Rgb c, float alpha = 1.0f) {
  uint8_t* p = img.pixel(x, y);
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(alpha);
}

// Signed distance to a five-pointed star of outer radius r (negative inside), pointing up.
float starDistance(float px, float py, float r, float innerRatio) {
  const float k1x = 0.809016994f, k1y = -0.587785252f;
  const float k2x = -k1x, k2y = k1y;
  px = std::fabs(px);
  float d = std::max(k1x * px + k1y * py, 0.0f) * 2.0f;
  px -= d * k1x;
  py -= d * k1y;
  d = std::max(k2x * px + k2y * py, 0.0f) * 2.0f;
  px -= d * k2x;
  py -= d * k2y;
  px = std::fabs(px);
  py -= r;
  const float bax = innerRatio * -k1y - 0.0f, bay = innerRatio * k1x - 1.0f;
  const float h = std::clamp((px * bax + py * bay) / (bax * bax + bay * bay), 0.0f, r);
  const float dx = px - bax * h, dy = py - bay * h;
  const float side = py * bax - px * bay;
  return std::sqrt(dx * dx + dy * dy) * (side < 0.0f ? -1.0f : 1.0f);
}

// Paper fibre and mottling, as a brightness factor around 1.
float paperGrain(float u, float v, uint32_t seed) {
  const float mottle = fbm(u * 4.0f, v * 4.0f, seed, 4, 4) - 0.5f;
  const float fibre = valueNoise(u * 96.0f, v * 24.0f, seed + 7u, 96) - 0.5f;
  const float fine = valueNoise(u * 128.0f, v * 128.0f, seed + 13u, 128) - 0.5f;
  return 1.0f + mottle * 0.10f + fibre * 0.06f + fine * 0.05f;
}

// Bare sparkler wire, lighter where it faces the light.
Rgb sparklerSteel(float u) {
  const float shine = 0.5f + 0.5f * std::cos(u * 2.0f * kPi);
  return mix(rgb(64, 64, 70), rgb(124, 124, 130), shine);
}

// Grass blades seen from above and aslant: short strokes, each cell of a grid holding two at
// random places, angles and lengths, so they tangle with no grain. 0 between blades, up to 1 on
// one; tiles over the unit square. Each blade is worked out once per cell, not per texel.
class GrassBlades {
 public:
  GrassBlades() : blades_(size_t(kCells) * kCells * 2) {
    for (int gy = 0; gy < kCells; ++gy)
      for (int gx = 0; gx < kCells; ++gx)
        for (int k = 0; k < 2; ++k) {
          const uint32_t seed = 531u + 17u * static_cast<uint32_t>(k);
          Blade& b = blades_[(size_t(gy) * kCells + gx) * 2 + size_t(k)];
          b.offsetX = rand01(gx, gy, seed);
          b.offsetY = rand01(gx, gy, seed + 1u);
          const float angle = rand01(gx, gy, seed + 2u) * kPi;
          b.half = 0.45f + 0.5f * rand01(gx, gy, seed + 3u);
          b.ax = std::cos(angle);
          b.ay = std::sin(angle);
          b.brightness = 0.6f + 0.4f * rand01(gx, gy, seed + 4u);
        }
  }

  float at(float u, float v) const {
    const float x = u * kCells, y = v * kCells;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    float best = 0.0f;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        for (int k = 0; k < 2; ++k) {
          const int gx = wrap(cx + dx, kCells), gy = wrap(cy + dy, kCells);
          const Blade& b = blades_[(size_t(gy) * kCells + gx) * 2 + size_t(k)];
          const float px = float(cx + dx) + b.offsetX, py = float(cy + dy) + b.offsetY;
          // Distance from the stroke: along it clamped to its length, across it as is.
          const float along = std::clamp((x - px) * b.ax + (y - py) * b.ay, -b.half, b.half);
          const float ex = x - (px + b.ax * along), ey = y - (py + b.ay * along);
          const float width = 0.11f * (1.0f - 0.6f * std::fabs(along) / b.half);  // tapers to its tip
          const float d = std::sqrt(ex * ex + ey * ey);
          best = std::max(best, (1.0f - smoothstep(width * 0.5f, width * 1.6f, d)) * b.brightness);
        }
    return best;
  }

 private:
  static constexpr int kCells = 80;
  struct Blade {
    float offsetX, offsetY, ax, ay, half, brightness;
  };
  std::vector<Blade> blades_;
};

}  // namespace

Image paper(std::string_view colour, int size) {
  Rgb base, ink;
  if (colour == "red") base = rgb(196, 32, 30), ink = rgb(250, 205, 70);
  else if (colour == "blue") base = rgb(28, 58, 165), ink = rgb(245, 215, 90);
  else if (colour == "green") base = rgb(26, 128, 56), ink = rgb(250, 230, 120);
  else if (colour == "yellow") base = rgb(236, 190, 38), ink = rgb(200, 40, 30);
  else if (colour == "purple") base = rgb(110, 36, 142), ink = rgb(245, 200, 80);
  else if (colour == "black") base = rgb(26, 26, 30), ink = rgb(215, 170, 60);
  else return {};
  Image img(size, size);
  const uint32_t seed = hash32(static_cast<uint32_t>(colour.size()) * 31u + static_cast<uint32_t>(colour[0]));
  const int starCells = 4;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      Rgb c = base;
      // Printed stars on a jittered grid, one per cell so the pattern still tiles.
      const int cx = static_cast<int>(u * starCells), cy = static_cast<int>(v * starCells);
      const float jx = 0.3f + 0.4f * rand01(cx, cy, seed), jy = 0.3f + 0.4f * rand01(cx, cy, seed + 1u);
      const float sx = (u * starCells - cx - jx), sy = (v * starCells - cy - jy);
      const float starR = 0.16f + 0.08f * rand01(cx, cy, seed + 2u);
      const float d = starDistance(sx, -sy, starR, 0.45f);
      const float px = starCells / static_cast<float>(size);
      c = mix(c, ink, 1.0f - smoothstep(-px, px, d));
      // Two printed bands, one near each edge of the wrap.
      const float band = std::min(std::fabs(v - 0.06f), std::fabs(v - 0.94f));
      c = mix(c, ink, 1.0f - smoothstep(0.012f, 0.012f + 1.5f / size, band));
      put(img, x, y, scale(c, paperGrain(u, v, seed)));
    }
  return img;
}

Image paperStripes(int size) {
  Image img(size, size);
  const Rgb red = rgb(200, 34, 32), cream = rgb(238, 226, 196), gold = rgb(222, 170, 52);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // Whole numbers of stripes across u and v keep the diagonal pattern seamless; on a
      // cylinder it winds as a spiral.
      const float f = u * 3.0f + v * 2.0f;
      const float s = f - std::floor(f);
      const float aa = 5.0f / size;
      const float redAmt = smoothstep(0.0f, aa, s) * (1.0f - smoothstep(0.5f - aa, 0.5f, s));
      Rgb c = mix(cream, red, redAmt);
      const float edge = std::min({std::fabs(s - 0.5f), s, 1.0f - s});
      c = mix(c, gold, 1.0f - smoothstep(0.02f, 0.02f + aa, edge));
      put(img, x, y, scale(c, paperGrain(u, v, 91u)));
    }
  return img;
}

Image cardboard(int size) {
  Image img(size, size);
  const Rgb kraft = rgb(160, 120, 80), dark = rgb(118, 86, 56);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      const float mottle = fbm(u * 6.0f, v * 6.0f, 301u, 4, 6);
      const float fibre = valueNoise(u * 160.0f, v * 20.0f, 307u, 160);
      const float corrugation = 0.5f + 0.5f * std::sin(v * 2.0f * kPi * 24.0f);
      Rgb c = mix(kraft, dark, clamp01(mottle * 0.7f + corrugation * 0.12f));
      float b = 1.0f + (fibre - 0.5f) * 0.12f;
      if (rand01(x, y, 311u) > 0.996f) b *= 0.6f;  // specks
      put(img, x, y, scale(c, b));
    }
  return img;
}

Image fuse(int width, int height) {
  Image img(width, height);
  const Rgb cord = rgb(128, 106, 72), powder = rgb(52, 44, 36), groove = rgb(30, 24, 18);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
      // Three plies wound as a helix: whole turns across u and v so the cord tiles both ways.
      const float phase = u * 3.0f + v * 4.0f;
      const float s = phase - std::floor(phase);
      const float ply = std::pow(std::sin(kPi * s), 0.7f);
      const float dirt = fbm(u * 8.0f, v * 8.0f, 401u, 3, 8);
      const float fibre = valueNoise(u * 64.0f + v * 40.0f, v * 96.0f, 409u, 0);
      Rgb c = mix(cord, powder, clamp01(dirt * 0.9f - 0.1f));
      c = mix(groove, c, ply);
      put(img, x, y, scale(c, 0.85f + 0.3f * fibre));
    }
  return img;
}

Image ground(int size) {
  // Grass reads as grass at any distance by its blades close up (thin strokes in four
  // directions, lit by a flash through the height in alpha) and its patches from afar.
  Image img(size, size);
  const Rgb grassDeep = rgb(30, 46, 20), grassLight = rgb(70, 88, 36), grassDry = rgb(98, 90, 52);
  const Rgb soil = rgb(74, 58, 42), soilDark = rgb(46, 36, 27), pebble = rgb(118, 108, 96);
  const GrassBlades grassBlades;
  // The largest texture, made a row at a time on several threads (each texel stands alone).
  parallelFor(size_t(size), 8, [&](size_t row) {
    const int y = int(row);
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      const float patches = fbm(u * 4.0f, v * 4.0f, 501u, 5, 4);
      const float dry = fbm(u * 6.0f + 3.0f, v * 6.0f, 503u, 3, 6);
      const float blades = grassBlades.at(u, v);
      const float tufts = fbm(u * 16.0f, v * 16.0f, 511u, 3, 16);
      Rgb grass = mix(grassDeep, grassLight, clamp01(blades * 1.1f + (tufts - 0.5f) * 0.5f));
      grass = mix(grass, grassDry, smoothstep(0.55f, 0.8f, dry) * (0.4f + 0.5f * blades));
      Rgb dirt = mix(soilDark, soil, fbm(u * 32.0f, v * 32.0f, 521u, 3, 32));
      if (rand01(x, y, 523u) > 0.994f) dirt = mix(dirt, pebble, 0.7f);
      const float soilAmt = 1.0f - smoothstep(0.34f, 0.46f, patches + (tufts - 0.5f) * 0.1f + blades * 0.08f);
      const Rgb c = mix(grass, dirt, soilAmt);
      // Height: blades stand above their tuft, tufts above the soil; the shader bumps with it.
      const float height = (1.0f - soilAmt) * (0.35f + 0.35f * blades + 0.3f * tufts) + soilAmt * 0.2f * tufts;
      put(img, x, y, c, height);
    }
  });
  return img;
}

Image paperChar(int size) {
  // The left half is clear (the paper as it was), the right half charred: a material slot
  // drawn over the body at half tiling shows either by its offset.
  Image img(size, size);
  const Rgb soot = rgb(18, 15, 13), ash = rgb(70, 58, 46);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      if (u < 0.5f) {
        put(img, x, y, soot, 0.0f);
        continue;
      }
      const float blotch = fbm(u * 8.0f, v * 8.0f, 701u, 4, 8);
      const float flecks = valueNoise(u * 64.0f, v * 64.0f, 709u, 64);
      const Rgb c = mix(soot, ash, clamp01(blotch * 0.9f + (flecks - 0.5f) * 0.4f));
      // Sootiest at the top, where the fire was; the paper shows through lower down.
      const float alpha = clamp01(0.95f - 0.4f * v + (blotch - 0.5f) * 0.5f);
      put(img, x, y, c, alpha);
    }
  return img;
}

Image sparklerBurn(int width, int height) {
  // Along v: rows 0.245 to 0.745 are rod burnt bare, the rest clear. Drawn over the coating
  // with a tiling of -0.66 along the rod and an offset that grows as it burns, the edge of
  // that band runs from the rod's top down its coated three quarters. The band is the same
  // bare wire as the handle, so where it also falls on the handle nothing shows.
  Image img(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float v = (y + 0.5f) / height;
      put(img, x, y, sparklerSteel((x + 0.5f) / width), v >= 0.245f && v < 0.745f ? 1.0f : 0.0f);
    }
  return img;
}

Image sparklerWire(int width, int height) {
  // The bare wire handle below the coating: the rod's last quarter, clear above.
  Image img(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      put(img, x, y, sparklerSteel((x + 0.5f) / width), (y + 0.5f) / height >= 0.75f ? 1.0f : 0.0f);
  return img;
}

Image scorch(int size) {
  Image img(size, size);
  const Rgb core = rgb(14, 12, 10), mid = rgb(36, 29, 22), rim = rgb(62, 48, 34);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size * 2.0f - 1.0f, v = (y + 0.5f) / size * 2.0f - 1.0f;
      const float r = std::sqrt(u * u + v * v);
      const float angle = std::atan2(v, u) / (2.0f * kPi) + 0.5f;  // 0..1 around
      const float rays = fbm(angle * 24.0f, r * 2.0f, 601u, 3, 24);
      const float blotch = fbm(u * 3.0f + 4.0f, v * 3.0f + 4.0f, 607u, 4);
      const float edge = r + (blotch - 0.5f) * 0.35f - (rays - 0.5f) * 0.45f * r;
      const float a = (1.0f - smoothstep(0.25f, 0.9f, edge)) * 0.93f;
      Rgb c = mix(core, mid, smoothstep(0.1f, 0.55f, edge));
      c = mix(c, rim, smoothstep(0.5f, 0.85f, edge));
      if (rand01(x, y, 613u) > 0.985f && edge < 0.5f) c = mix(c, rgb(96, 92, 88), 0.5f);  // ash flecks
      put(img, x, y, c, a * (1.0f - smoothstep(0.9f, 1.0f, r)));
    }
  return img;
}

}  // namespace fw::texgen
