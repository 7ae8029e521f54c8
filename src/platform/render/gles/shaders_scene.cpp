// Sky, ground, meshes (also decals) and particles.
#include "platform/render/gles/shader_sources.h"

namespace fw::gl::shaders {

// --- Sky: a full-screen triangle; the view ray is linear in screen space, so it is computed
// per vertex and interpolated.
const char* const kSkyVs = R"GLSL(
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec3 viewRay = vec3(p.x * uLens.x, p.y * uLens.y, -1.0);  // the camera looks along -Z
  vRay = transpose(mat3(uView)) * viewRay;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane, behind everything else
}
)GLSL";

// Shared by the sky and its wide glow.
const char* const kAirGlow = R"GLSL(
// Light of bursts and flashes scattered by the night air: a soft halo around each, as wide as
// its reach looks from here. Per light, the direction from the eye and the halo's sharpness
// are worked out once a frame (scene_pass.cpp): exp(-angle^2 / spread^2), with the squared
// angle taken as 2 (1 - cos), is exp2((cos - 1) * w).
#ifdef PIXEL_GLOW
uniform vec4 uGlowDir[MAX_LIGHTS];    // xyz unit direction to the light, w 2 log2(e) / spread^2
uniform vec4 uGlowColor[MAX_LIGHTS];  // rgb at the halo's centre, w unused
uniform int uGlowCount;
vec3 airGlow(vec3 d) {
  vec3 glow = vec3(0.0);
  for (int i = 0; i < uGlowCount; ++i)  // to the count: a loop of a fixed length is unrolled
    glow += uGlowColor[i].rgb * exp2(min(dot(d, uGlowDir[i].xyz) - 1.0, 0.0) * uGlowDir[i].w);
  return glow;
}
#endif
)GLSL";

// Needs the shared chunks ahead of it, and kAirGlow too when PIXEL_GLOW is set, since airGlow()
// comes from there. A cell holds a star only if its hash is at most 0.016, about one in 62; r to
// the seventh power keeps most stars faint, as r = 0.5 gives 0.0625 and r = 1 gives 1.65. With a
// GLOW_CELL of 4, pixel coordinate 8 reads 2.5 texels, the centre of texel 2, matching kSkyGlowFs.
// Each skyline factor equals its period (9, 70, 420), so the noise closes where the compass wraps.
// The hills are mixed in last to cover stars and halos.
const char* const kSkyFs = R"GLSL(
in vec3 vRay;
out vec4 oColor;
#ifdef GLOW_TEXTURE
uniform sampler2D uGlowWide;  // the wide halos, one texel per GLOW_CELL pixels (gl_targets.h)
uniform vec2 uGlowSize;       // its size in texels
#endif

float hash12(vec2 p, float s) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031 + s * 0.0137);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}

// Stars on a grid over the faces of a cube around the eye: at most one per cell, placed away
// from the cell's edges, drawn as a gaussian about a pixel wide whatever the resolution.
vec3 stars(vec3 d) {
  vec3 a = abs(d);
  vec2 uv;
  float face;
  if (a.x > a.y && a.x > a.z) { uv = d.zy / a.x; face = d.x > 0.0 ? 1.0 : 2.0; }
  else if (a.y > a.z) { uv = d.xz / a.y; face = d.y > 0.0 ? 3.0 : 4.0; }
  else { uv = d.xy / a.z; face = d.z > 0.0 ? 5.0 : 6.0; }
  const float cellsPerUnit = 90.0;
  vec2 g = uv * cellsPerUnit;
  vec2 cell = floor(g);
  float h = hash12(cell, face);
  if (h > 0.016) return vec3(0.0);
  vec2 centre = 0.25 + 0.5 * vec2(hash12(cell + 17.0, face), hash12(cell + 41.0, face));
  // Cell units to radians: one uv unit spans about 1 / (1 + |uv|^2) radians off the face centre.
  float angle = length(g - cell - centre) / cellsPerUnit / (1.0 + dot(uv, uv));
  float px = angle / max(uLens.z, 1e-6);
  float r = hash12(cell + 5.0, face);
  float r2 = r * r;
  float brightness = 0.05 + 1.6 * (r2 * r2 * r2 * r);
  float twinkle = 1.0 + 0.3 * sin(uCamPosTime.w * (2.0 + 3.0 * fract(h * 97.0)) + r * 40.0);
  vec3 tint = mix(vec3(0.72, 0.82, 1.0), vec3(1.0, 0.86, 0.68), hash12(cell + 9.0, face));
  return tint * brightness * twinkle * exp(-px * px * 1.4);
}

// Periodic 1-D value noise over the compass, for the skyline.
float skylineNoise(float x, float period, float seed) {
  float i = floor(x), f = fract(x);
  float a = hash12(vec2(mod(i, period), seed), 7.0), b = hash12(vec2(mod(i + 1.0, period), seed), 7.0);
  return mix(a, b, f * f * (3.0 - 2.0 * f));
}

void main() {
  vec3 d = normalize(vRay);
  vec3 c = skyColor(d);
  c += stars(d) * uMoonDirStars.w * smoothstep(0.02, 0.3, d.y);
#ifdef GLOW_TEXTURE
  // A halo many texels wide is smooth enough to be read between them; narrower ones are drawn here.
  c += texture(uGlowWide, (gl_FragCoord.xy / float(GLOW_CELL) + 0.5) / uGlowSize).rgb;
#endif
#ifdef PIXEL_GLOW
  c += airGlow(d);
#endif
#ifdef HILLS
  // A low skyline of hills and trees far away: the land stands dark against the town glow. Its
  // top is 0.031 over the horizon (kSkylineTop in scene_pass.cpp), whose rows above draw none.
  float turn = atan(d.x, d.z) / 6.2831853 + 0.5;
  float skyline = 0.006 + 0.016 * skylineNoise(turn * 9.0, 9.0, 1.0) + 0.006 * skylineNoise(turn * 70.0, 70.0, 2.0) +
                  0.003 * skylineNoise(turn * 420.0, 420.0, 3.0);
  float edge = smoothstep(skyline + uLens.z, skyline - uLens.z, d.y);
  c = mix(c, hazeColor(d) * 0.9, edge);
#endif
  oColor = vec4(c, 1.0);
}
)GLSL";

// The wide halos at one texel per GLOW_CELL pixels of the scene: texel i's centre stands at the
// scene's pixel coordinate GLOW_CELL * i, the same place on screen the sky reads it for.
const char* const kSkyGlowFs = R"GLSL(
out vec4 oColor;
uniform vec2 uSceneSize;  // pixels
void main() {
  vec2 p = (gl_FragCoord.xy - 0.5) * float(GLOW_CELL) / uSceneSize * 2.0 - 1.0;
  vec3 d = normalize(transpose(mat3(uView)) * vec3(p.x * uLens.x, p.y * uLens.y, -1.0));
  oColor = vec4(airGlow(d), 1.0);
}
)GLSL";

// --- Ground: one large plane at y = 0 under the camera, textured in world space.
const char* const kGroundVs = R"GLSL(
layout(location = 0) in vec3 aPosition;
uniform vec2 uCentre;
uniform float uExtent;
out vec3 vWorld;
void main() {
  vWorld = vec3(uCentre.x + aPosition.x * uExtent, 0.0, uCentre.y + aPosition.z * uExtent);
  gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)GLSL";

// The 2 x 2 matrices are pure rotations, so the factors alone set the tile sizes: about 2.9, 16
// and 91 world units. uvA must stay unrotated, because the height differences along u and v are
// used directly as slopes along world x and z; a higher neighbour makes its difference negative
// and leans N away from the rise. The step e is at least 1 / 512 and bump shrinks as it widens: 1
// at e = 1 / 512, 0.4 at 4 / 512. A patch height of 0 to 1 scales the colour by 0.7 to 1.3. Fog
// comes last, over the lit result.
const char* const kGroundFs = R"GLSL(
in vec3 vWorld;
out vec4 oColor;
uniform sampler2D uGround;   // rgb grass and soil, a = height
uniform sampler2D uHeight;   // its height alone, with the same mip chain
uniform sampler2D uPatches;  // its height at one small mip level, alone

void main() {
  vec2 p = vWorld.xz;
  // Two scales of the same tile, turned against each other, hide the repeat (the larger one
  // blurred, for its colour); a third, read from a small mip level only (kGroundPatchLevel in
  // scene_pass.cpp), lays wide patches of lusher and thinner grass over the field.
  vec2 uvA = p * 0.35;
  vec2 uvB = mat2(0.8, -0.6, 0.6, 0.8) * p * 0.061 + 0.37;
  vec2 uvC = mat2(0.6, 0.8, -0.8, 0.6) * p * 0.011 + 0.71;
  vec4 a = texture(uGround, uvA);
  vec4 b = texture(uGround, uvB, 3.0);  // its colour only, not its magnified blades
  float patches = texture(uPatches, uvC).r;
  vec3 albedo = mix(a.rgb, b.rgb, 0.35) * (0.7 + 0.6 * patches);
  // Bump from the height channel, so a flash close to the ground shows the blades. The step
  // widens with the texture's footprint, so far grass does not shimmer into noise.
  float e = max(1.0 / 512.0, length(fwidth(uvA)) * 0.5);
  float hx = texture(uHeight, uvA + vec2(e, 0.0)).r;
  float hz = texture(uHeight, uvA + vec2(0.0, e)).r;
  float bump = 2.0 / (1.0 + e * 512.0);
  vec3 N = normalize(vec3((a.a - hx) * bump, 1.0, (a.a - hz) * bump));
  vec3 V = normalize(uCamPosTime.xyz - vWorld);
  vec3 diffuse = ambientLight(N, false);
  vec3 spec = vec3(0.0);
  addPointLights(vWorld, N, V, 0, uPixelLights, false, diffuse, spec);
  vec3 c = albedo * diffuse + spec * 0.03;
  oColor = vec4(applyFog(c, vWorld), 1.0);
}
)GLSL";

// --- Meshes and ground decals: textured, tinted, lit by up to 8 point lights (per pixel or
// per vertex), moonlight and ambient; or unlit; plus emission.
const char* const kMeshVs = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform int uTwoSided;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vVertexDiffuse;
out vec3 vVertexSpecular;
void main() {
  vec4 w = uModel * vec4(aPosition, 1.0);
  vWorld = w.xyz;
  vNormal = normalize(uNormalMatrix * aNormal);
  vUv = aUv;
  vec3 V = normalize(uCamPosTime.xyz - vWorld);
  vVertexDiffuse = vec3(0.0);
  vVertexSpecular = vec3(0.0);
  addPointLights(vWorld, vNormal, V, uPixelLights, uVertexLights, uTwoSided == 1, vVertexDiffuse, vVertexSpecular);
  gl_Position = uViewProj * w;
}
)GLSL";

// The vertex stage starts its point lights at index uPixelLights and this one starts at 0, so the
// two sums are added without counting a light twice; change both calls together. Interpolation
// shortens normals (two at right angles average to length 0.71), hence the normalize. Only here is
// the facing known, so N is flipped for back faces and addPointLights gets false, while the vertex
// stage hands it the two-sided flag. Emission is added after the albedo, so a black texture still
// glows. Unlit surfaces skip all lighting but still get fog. Colour is not multiplied by alpha,
// unlike the particles' output.
const char* const kMeshFs = R"GLSL(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vVertexDiffuse;
in vec3 vVertexSpecular;
out vec4 oColor;
uniform sampler2D uTexture;
uniform vec4 uTint;
uniform vec4 uTilingOffset;
uniform vec3 uEmission;
uniform int uUnlit;
uniform int uTwoSided;
uniform float uSpecular;
void main() {
  vec4 albedo = texture(uTexture, vUv * uTilingOffset.xy + uTilingOffset.zw) * uTint;
  vec3 c;
  if (uUnlit == 1) {
    c = albedo.rgb + uEmission;
  } else {
    vec3 N = normalize(vNormal);
    if (uTwoSided == 1 && !gl_FrontFacing) N = -N;
    vec3 V = normalize(uCamPosTime.xyz - vWorld);
    vec3 diffuse = ambientLight(N, false) + vVertexDiffuse;
    vec3 spec = vVertexSpecular;
    addPointLights(vWorld, N, V, 0, uPixelLights, false, diffuse, spec);
    c = albedo.rgb * diffuse + spec * uSpecular + uEmission;
  }
  oColor = vec4(applyFog(c, vWorld), albedo.a);
}
)GLSL";

// --- Particles: instanced quads, camera-facing or stretched along the velocity; or, with POINTS,
// one point per particle (additive, so unlit).
const char* const kParticleVs = R"GLSL(
layout(location = 0) in vec2 aCorner;  // -0.5 .. 0.5
// The instance's two halves as 32-bit words: the position's float bits, then half-float size
// and the rotation in 65535ths of a turn; half-float velocity x and y, velocity z and 16 bits
// of frame (low uFrameBits) and look (the rest), colour red and green, blue and alpha.
layout(location = 1) in uvec4 iPositionSizeTurn;
layout(location = 2) in uvec4 iVelocityFrameColor;
// The draw's batch settings, by look: length scale (< 0: camera facing), sheet columns and
// rows, light list.
uniform vec4 uParticleLooks[PARTICLE_LOOKS];
uniform int uFrameBits;
#ifdef POINTS
// A point as wide as the turned quad: the fragment turns its place back into the quad's corner
// space and draws nothing outside the quad. All a fragment needs is in two values, since a
// software rasteriser keeps every value of every point in memory until it draws the point.
// (The colour is not flat: flat, llvmpipe gives it back a rounding away from the smooth one.)
out vec4 vColor;
flat out uvec4 vSprite;  // cos and sin of the rotation and the depth, as float bits; the frame's
                         // cell in the sheet, the sheet's columns and rows, 8 bits each
#else
uniform int uLit;
// The draw's lights, and per batch a list of up to eight indices into them (8 bits each,
// 255 ends the list).
uniform vec4 uParticleLightPos[PARTICLE_LIGHTS];    // xyz position, w range
uniform vec4 uParticleLightColor[PARTICLE_LIGHTS];  // rgb colour times intensity
uniform uvec2 uParticleLightLists[PARTICLE_LIGHT_LISTS];
out vec2 vUv;
out vec4 vColor;
out float vDepth;

// Smoke is lit as a cloud: no surface normal, light from all around.
vec3 cloudLight(vec3 P, int list) {
  vec3 c = mix(uAmbientGroundNear.rgb, uAmbientSky.rgb, 0.7) + uMoonColorFog.rgb * 0.6;
  uvec2 l = uParticleLightLists[list];
  for (int k = 0; k < 8; ++k) {
    uint i = ((k < 4 ? l.x : l.y) >> uint(8 * (k & 3))) & 255u;
    if (i == 255u) break;
    c += uParticleLightColor[i].rgb * lightFalloff(length(uParticleLightPos[i].xyz - P), uParticleLightPos[i].w) * 0.8;
  }
  return c;
}
#endif

// Narrower than this many pixels a sprite would be missed by the raster or drawn as one hard
// pixel: far sparks would show as square blocks and far trails as broken hairlines.
const float kMinSpritePixels = 2.5;

void main() {
  vec3 P = uintBitsToFloat(iPositionSizeTurn.xyz);
  float size = unpackHalf2x16(iPositionSizeTurn.w).x;
  float r = float(iPositionSizeTurn.w >> 16) * (6.2831853 / 65535.0);
  uint frameLook = iVelocityFrameColor.y >> 16;
  vec4 look = uParticleLooks[frameLook >> uint(uFrameBits)];
  vec3 camRight = vec3(uView[0][0], uView[1][0], uView[2][0]);
  vec3 camUp = vec3(uView[0][1], uView[1][1], uView[2][1]);
  vec3 camForward = -vec3(uView[0][2], uView[1][2], uView[2][2]);
  // A sprite drawn wider than it is gives up some of its brightness (half the difference in
  // log terms), so it reads as a small round spark rather than a growing blob.
  float pixel = max(dot(P - uCamPosTime.xyz, camForward), uAmbientGroundNear.w) * uLens.z;
  float shown = max(size, kMinSpritePixels * pixel);
  float dim = sqrt(size / shown);
  // Drawn at a smaller scale (uLens.w < 1) the least width covers more of the screen: such a
  // sprite keeps the light it would have at full scale.
  if (uLens.w < 1.0) {
    float shownAtFull = max(size, kMinSpritePixels * pixel * uLens.w);
    dim *= pow(shownAtFull / shown, 1.5);
  }
  size = shown;
  vec3 world;
#ifdef POINTS
  float cs = cos(r), sn = sin(r);
  float widen = abs(cs) + abs(sn);
  world = P;
#else
  float lengthScale = look.x;
  if (lengthScale >= 0.0) {
    vec3 v = vec3(unpackHalf2x16(iVelocityFrameColor.x), unpackHalf2x16(iVelocityFrameColor.y).x);
    float speed = length(v);
    vec3 axis = speed > 1e-5 ? v / speed : camUp;
    vec3 side = cross(axis, normalize(uCamPosTime.xyz - P));
    float sideLen = length(side);
    float len = size + speed * lengthScale * 0.05;
    if (sideLen < 1e-3) {  // flying straight at or away from the eye
      axis = camUp;
      side = camRight;
      len = size;
    } else {
      side /= sideLen;
    }
    // The head sits at the particle's position; the streak trails behind it.
    vec3 centre = P - axis * ((len - size) * 0.5);
    world = centre + axis * (aCorner.y * len) + side * (aCorner.x * size);
  } else {
    float cs = cos(r), sn = sin(r);
    vec2 c = vec2(aCorner.x * cs - aCorner.y * sn, aCorner.x * sn + aCorner.y * cs) * size;
    world = P + camRight * c.x + camUp * c.y;
  }
#endif
  vec4 viewPos = uView * vec4(world, 1.0);
  float depth = -viewPos.z;  // distance in front of the eye
  gl_Position = uProj * viewPos;

  vec2 sheet = look.yz;  // columns, rows
  uint frame = frameLook & ((1u << uint(uFrameBits)) - 1u);
  float f = float(frame % uint(sheet.x * sheet.y));
  vec2 cell = vec2(mod(f, sheet.x), floor(f / sheet.x));
  vec4 color = vec4(unpackHalf2x16(iVelocityFrameColor.z), unpackHalf2x16(iVelocityFrameColor.w));
  color.a *= dim;
  // Distant haze: lit smoke fades into it, glowing sparks only dim a little.
  float fog = fogAmount(P);
#ifdef POINTS
  // A camera-facing quad lies parallel to the screen: its picture is a square this wide.
  gl_PointSize = size * widen / (max(depth, 1e-6) * uLens.z);
  vSprite = uvec4(floatBitsToUint(cs), floatBitsToUint(sn), floatBitsToUint(depth),
                  uint(cell.x) | uint(cell.y) << 8 | uint(sheet.x) << 16 | uint(sheet.y) << 24);
  color.rgb *= 1.0 - 0.4 * fog;
#else
  vDepth = depth;
  vec2 uv = vec2(aCorner.x + 0.5, 0.5 - aCorner.y);
  vUv = (cell + uv) / sheet;
  if (uLit == 1) color.rgb *= cloudLight(P, int(look.w));
  color.rgb *= uLit == 1 ? 1.0 - fog : 1.0 - 0.4 * fog;
#endif
  vColor = color;
}
)GLSL";

// With POINTS, vUv and vDepth are rebuilt as locals so the rest serves both forms; the unpacking
// must match how kParticleVs fills vSprite. At a 45 degree turn the point is 1.41 quads wide, and
// its own corner (0.707, 0.707) turns back to (1, 0), outside the quad, so it is discarded. The
// near fade takes half a unit: 0.25 beyond the near distance gives 0.5. Colour leaves multiplied
// by alpha, and additive sprites write alpha 0, so under a ONE, ONE_MINUS_SRC_ALPHA blend they
// keep the whole background while a smoke alpha of 0.5 keeps half. Only alpha is clamped; colour
// may exceed 1.
const char* const kParticleFs = R"GLSL(
#ifdef POINTS
in vec4 vColor;
flat in uvec4 vSprite;
#else
in vec2 vUv;
in vec4 vColor;
in float vDepth;
#endif
out vec4 oColor;
uniform sampler2D uTexture;
uniform int uAdditive;
#ifdef SOFT
uniform sampler2D uSceneDepth;
uniform float uSoftDistance;  // > 0
#endif
void main() {
#ifdef POINTS
  // The fragment's place from the point's centre (x right, y up) in quad widths, turned back.
  float cs = uintBitsToFloat(vSprite.x), sn = uintBitsToFloat(vSprite.y);
  vec2 d = vec2(gl_PointCoord.x - 0.5, 0.5 - gl_PointCoord.y) * (abs(cs) + abs(sn));
  vec2 corner = vec2(d.x * cs + d.y * sn, d.y * cs - d.x * sn);
  if (abs(corner.x) > 0.5 || abs(corner.y) > 0.5) discard;
  vec2 cell = vec2(float(vSprite.w & 255u), float((vSprite.w >> 8) & 255u));
  vec2 sheet = vec2(float((vSprite.w >> 16) & 255u), float(vSprite.w >> 24));
  vec2 vUv = (cell + vec2(corner.x + 0.5, 0.5 - corner.y)) * (1.0 / sheet);
  float vDepth = uintBitsToFloat(vSprite.z);
#endif
  vec4 c = texture(uTexture, vUv) * vColor;
  float fade = clamp((vDepth - uAmbientGroundNear.w) * 2.0, 0.0, 1.0);  // no wall of sprite at the lens
#ifdef SOFT
  float scene = linearDepth(texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy), 0).r);
  fade *= clamp((scene - vDepth) / uSoftDistance, 0.0, 1.0);
#endif
  float a = clamp(c.a, 0.0, 1.0) * fade;
  oColor = uAdditive == 1 ? vec4(c.rgb * a, 0.0) : vec4(c.rgb * a, a);
}
)GLSL";

}  // namespace fw::gl::shaders
