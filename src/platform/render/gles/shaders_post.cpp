// Bloom, tone mapping and the UI overlay.
#include "platform/render/gles/shader_sources.h"

namespace fw::gl::shaders {

const char* const kFullscreenVs = R"GLSL(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

// First bloom step: keep what is brighter than the threshold (with a soft knee), halve the
// size, and weight the four taps by 1 / (1 + luma) so a lone hot spark cannot flicker as a
// huge blob (Karis average).
const char* const kBloomPrefilterFs = R"GLSL(
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uSource;
uniform vec2 uTexel;      // of the source
uniform vec3 uThreshold;  // threshold, knee, clamp
vec3 keepBright(vec3 c) {
  c = min(c, vec3(uThreshold.z));
  float br = max(c.r, max(c.g, c.b));
  float soft = clamp(br - uThreshold.x + uThreshold.y, 0.0, 2.0 * uThreshold.y);
  soft = soft * soft / (4.0 * uThreshold.y + 1e-4);
  return c * (max(soft, br - uThreshold.x) / max(br, 1e-4));
}
void main() {
  vec3 a = keepBright(texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb);
  vec3 b = keepBright(texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb);
  vec3 c = keepBright(texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb);
  vec3 d = keepBright(texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb);
  float wa = 1.0 / (1.0 + dot(a, vec3(0.2126, 0.7152, 0.0722)));
  float wb = 1.0 / (1.0 + dot(b, vec3(0.2126, 0.7152, 0.0722)));
  float wc = 1.0 / (1.0 + dot(c, vec3(0.2126, 0.7152, 0.0722)));
  float wd = 1.0 / (1.0 + dot(d, vec3(0.2126, 0.7152, 0.0722)));
  oColor = vec4((a * wa + b * wb + c * wc + d * wd) / (wa + wb + wc + wd), 1.0);
}
)GLSL";

// Halving steps: four bilinear taps cover a 4 x 4 block of the source.
const char* const kBloomDownFs = R"GLSL(
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uSource;
uniform vec2 uTexel;
void main() {
  vec3 s = texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb + texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb +
           texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb + texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb;
  oColor = vec4(s * 0.25, 1.0);
}
)GLSL";

// Doubling steps: a 3 x 3 tent of bilinear taps over the smaller level, added (by blending)
// onto this level's own blur, so the wide levels give the big soft halo and the narrow ones
// the tight glow. The tent's taps span 4 x 4 texels; per axis their weights fall on two
// neighbouring pairs, so four bilinear taps placed within the pairs give the same sum.
const char* const kBloomUpFs = R"GLSL(
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uSmaller;
uniform vec2 uSize;  // of the smaller level, in texels
uniform float uScatter;
void main() {
  // Taps of weight 1/4, 1/2, 1/4 one texel apart, each between texels j and j + 1 at f.
  vec2 x = vUv * uSize - 0.5;
  vec2 j = floor(x);
  vec2 f = x - j;
  vec2 wA = 0.75 - 0.5 * f;  // texels j - 1 and j
  vec2 wB = 0.25 + 0.5 * f;  // texels j + 1 and j + 2
  vec2 a = (j - 0.5 + (0.5 - 0.25 * f) / wA) / uSize;
  vec2 b = (j + 1.5 + 0.25 * f / wB) / uSize;
  vec3 s = texture(uSmaller, a).rgb * (wA.x * wA.y) + texture(uSmaller, vec2(b.x, a.y)).rgb * (wB.x * wA.y) +
           texture(uSmaller, vec2(a.x, b.y)).rgb * (wA.x * wB.y) + texture(uSmaller, b).rgb * (wB.x * wB.y);
  oColor = vec4(s * uScatter, 0.0);
}
)GLSL";

// HDR plus bloom, exposure, an ACES-like filmic curve (per channel, so saturated hot colours
// run to white like real overexposed fireworks), a slight vignette, sRGB, and a little noise
// against banding in the dark sky gradient.
const char* const kCompositeFs = R"GLSL(
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uHdr;
uniform sampler2D uBloom;
uniform float uBloomStrength;
uniform float uExposure;
vec3 acesFilm(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
float noise(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
void main() {
#ifdef SAME_SIZE
  // The scene is as large as the output: its texels are read as they are, unfiltered.
  vec3 hdr = texelFetch(uHdr, ivec2(gl_FragCoord.xy), 0).rgb;
#else
  vec3 hdr = texture(uHdr, vUv).rgb;
#endif
  vec3 bloom = texture(uBloom, vUv).rgb;
  vec3 c = (hdr + bloom * uBloomStrength) * uExposure;
  c = acesFilm(c);
  vec2 q = vUv - 0.5;
  c *= 1.0 - 0.25 * smoothstep(0.3, 0.9, dot(q, q) * 2.2);
  c = linearToSrgb(c);
  c += (noise(gl_FragCoord.xy) + noise(gl_FragCoord.xy + 71.3) - 1.0) / 255.0;
  oColor = vec4(c, 1.0);
}
)GLSL";

// UI: pixel coordinates with the origin at the top left. Modes: 0 solid colour, 1 picture
// (sRGB texture re-encoded, since the overlay blends in display space), 2 glyph distance field.
const char* const kUiVs = R"GLSL(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aModeSoftness;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out int vMode;
out float vSoftness;
void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = int(aModeSoftness.x + 0.5);
  vSoftness = aModeSoftness.y;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)GLSL";

const char* const kUiFs = R"GLSL(
in vec2 vUv;
in vec4 vColor;
flat in int vMode;
in float vSoftness;
out vec4 oColor;
uniform sampler2D uTexture;
void main() {
  if (vMode == 0) {
    oColor = vColor;
  } else if (vMode == 1) {
    vec4 t = texture(uTexture, vUv);
    oColor = vec4(linearToSrgb(t.rgb), t.a) * vColor;
  } else {
    float d = texture(uTexture, vUv).r;
    float w = fwidth(d) * 0.7 + vSoftness;
    float a = smoothstep(0.502 - w, 0.502 + w, d);
    oColor = vec4(vColor.rgb, vColor.a * a);
  }
}
)GLSL";

}  // namespace fw::gl::shaders
