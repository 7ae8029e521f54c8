/*
 * Supplies the GLSL text that goes in front of a program's own main(), as chunks joined by plain
 * string concatenation. kCommon has to come first, since #version must open the source and the
 * other two chunks read its Frame block. Values shared by a whole frame arrive through that block,
 * while lights arrive as uniforms set for each draw. The block uses std140 layout, so its members'
 * order and types must match the bytes the program puts in the buffer.
 */
#include "platform/render/gles/shader_sources.h"

namespace fw::gl::shaders {

// Some w components carry unrelated scalars: linearDepth() takes the near plane from
// uAmbientGroundNear.w and the far plane from uHorizonGlowFar.w. A stored depth of 0 gives back
// near and 1 gives far; with near 0.1 and far 1000, a depth of 0.5 is only about 0.2 in front of
// the eye. linearToSrgb() clamps first, so the roots never see a negative value, and its curve's
// coefficients sum to 1, so white stays white.
const char* const kCommon = R"GLSL(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;

layout(std140) uniform Frame {
  mat4 uView;
  mat4 uProj;
  mat4 uViewProj;
  vec4 uCamPosTime;
  vec4 uMoonDirStars;
  vec4 uMoonColorFog;
  vec4 uAmbientSky;
  vec4 uAmbientGroundNear;
  vec4 uHorizonGlowFar;
  vec4 uLens;
};

vec3 linearToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  // 1.055 c^(1/2.4) - 0.055 from three square roots, within a quarter of an 8-bit step and
  // much cheaper than pow() in a software rasteriser.
  vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
  vec3 curve = 0.662002687 * s1 + 0.684122060 * s2 - 0.323583601 * s3 - 0.0225411470 * c;
  return mix(c * 12.92, curve, step(vec3(0.0031308), c));
}

// Distance in front of the eye from a depth-buffer value (perspective with -1..1 clip depth).
float linearDepth(float d) {
  float n = uAmbientGroundNear.w, f = uHorizonGlowFar.w;
  float z = d * 2.0 - 1.0;
  return 2.0 * n * f / ((f + n) - z * (f - n));
}
)GLSL";

// lightFalloff() is 1 at the light, about 0.12 at half the range (0.9375 squared over 7.25) and 0
// from the range outwards; the small floor on range avoids dividing by zero. addPointLights() adds
// to its outputs and never clears them, so callers must initialise both. The highlight is also
// scaled by ndl, so a one-sided surface facing away from a light gets none. With twoSided, light
// from behind counts as much as light from the front.
const char* const kLighting = R"GLSL(
#define MAX_LIGHTS 8
uniform vec4 uLightPos[MAX_LIGHTS];    // xyz position, w range
uniform vec4 uLightColor[MAX_LIGHTS];  // rgb colour times intensity
uniform int uPixelLights;              // lights [0, uPixelLights) are per pixel,
uniform int uVertexLights;             // the next uVertexLights per vertex

// Fall-off with distance over the light's range: bright near the light, smoothly zero at the
// range (light_select.cpp uses the same curve to rank lights).
float lightFalloff(float d, float range) {
  float x = d / max(range, 1e-4);
  float fade = clamp(1.0 - x * x * x * x, 0.0, 1.0);
  return fade * fade / (1.0 + 25.0 * x * x);
}

// Point lights [first, first + count): diffuse and a soft highlight are added to the outs.
// The loop runs to the count, not to MAX_LIGHTS with a break: a compiler unrolls a loop of a
// fixed length, and a software rasteriser then pays for every light of the unrolled body.
void addPointLights(vec3 P, vec3 N, vec3 V, int first, int count, bool twoSided, inout vec3 diffuse,
                    inout vec3 specular) {
  int end = min(first + count, MAX_LIGHTS);
  for (int k = first; k < end; ++k) {
    vec3 toLight = uLightPos[k].xyz - P;
    float d = length(toLight);
    vec3 L = toLight / max(d, 1e-4);
    float att = lightFalloff(d, uLightPos[k].w);
    float ndl = dot(N, L);
    ndl = twoSided ? abs(ndl) : max(ndl, 0.0);
    diffuse += uLightColor[k].rgb * (att * ndl);
    vec3 H = normalize(L + V);
    float highlight = max(dot(N, H), 0.0);
    highlight *= highlight;  // to the 32nd power by five squarings, far cheaper than pow()
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    specular += uLightColor[k].rgb * (att * ndl * highlight);
  }
}

// Moonlight and sky fill, so bodies read at night with no lights near.
vec3 ambientLight(vec3 N, bool twoSided) {
  float ndl = dot(N, uMoonDirStars.xyz);
  ndl = twoSided ? abs(ndl) : max(ndl, 0.0);
  vec3 hemi = mix(uAmbientGroundNear.rgb, uAmbientSky.rgb, N.y * 0.5 + 0.5);
  return hemi + uMoonColorFog.rgb * ndl;
}
)GLSL";

// skyColor() expects a unit direction, whereas hazeColor() flattens and normalises its argument,
// so applyFog() can pass it a raw offset. The 1e-5 nudges keep normalize() from receiving a zero
// vector when looking straight up or down. The moon's haze is a wide lobe of power 6 plus a tight
// one of power 80. Fog grows exponentially with distance: density 0.01 over 100 units gives 1 -
// exp(-1), about 63 percent haze.
const char* const kSky = R"GLSL(
// Night sky without stars: deep blue overhead, lighter towards the horizon, a warm town glow
// low down (brighter towards +Z), and a haze around the moon.
vec3 skyColor(vec3 d) {
  float e = d.y;
  float up = clamp(e, 0.0, 1.0);
  vec3 zenith = vec3(0.0030, 0.0052, 0.0140);
  vec3 horizon = vec3(0.0120, 0.0170, 0.0330);
  vec3 c = mix(horizon, zenith, sqrt(up));
  vec2 flatDir = normalize(d.xz + vec2(1e-5));
  float side = 0.45 + 0.55 * max(dot(flatDir, normalize(vec2(0.25, 1.0))), 0.0);
  c += uHorizonGlowFar.rgb * exp(-max(e, 0.0) * 8.0) * side;
  float m = max(dot(d, uMoonDirStars.xyz), 0.0);
  // Powers by products: pow() is dear in a software rasteriser, and this runs for every
  // fogged pixel too.
  float m2 = m * m, m4 = m2 * m2, m8 = m4 * m4, m16 = m8 * m8, m32 = m16 * m16, m64 = m32 * m32;
  c += uMoonColorFog.rgb * (0.035 * (m4 * m2) + 0.12 * (m64 * m16));
  c *= mix(0.4, 1.0, smoothstep(-0.3, 0.0, e));
  return c;
}

// Distant land and the haze over it: darker than the glowing sky just above the horizon, so
// the ground's far edge, the hills drawn by the sky and fogged bodies all meet in one colour.
vec3 hazeColor(vec3 d) {
  return skyColor(normalize(vec3(d.x, 0.0, d.z) + vec3(1e-5, 0.0, 0.0))) * 0.45;
}

// Haze between the eye and a point fades it towards the distant land.
float fogAmount(vec3 P) {
  return 1.0 - exp(-length(P - uCamPosTime.xyz) * uMoonColorFog.w);
}
vec3 applyFog(vec3 color, vec3 P) {
  return mix(color, hazeColor(P - uCamPosTime.xyz), fogAmount(P));
}
)GLSL";

}  // namespace fw::gl::shaders
