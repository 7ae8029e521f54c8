#pragma once
// GLSL ES 3.00 sources. Programs are a shared prelude (version, precision, the Frame block)
// plus the chunks they need plus their own main(); see the .cpp files for each.

namespace fw::gl::shaders {

// Shared chunks (shaders_common.cpp).
extern const char* const kCommon;    // #version, precision, Frame block, sRGB helpers
extern const char* const kLighting;  // point lights, moonlight, ambient
extern const char* const kSky;       // sky colour for a direction; fog towards it

// Scene programs (shaders_scene.cpp).
extern const char* const kSkyVs;
extern const char* const kAirGlow;  // halos of lights in the air, for kSkyFs and kSkyGlowFs
extern const char* const kSkyFs;
extern const char* const kSkyGlowFs;
extern const char* const kGroundVs;
extern const char* const kGroundFs;
extern const char* const kMeshVs;
extern const char* const kMeshFs;
extern const char* const kParticleVs;
extern const char* const kParticleFs;

// Post and overlay programs (shaders_post.cpp).
extern const char* const kFullscreenVs;
extern const char* const kBloomPrefilterFs;
extern const char* const kBloomDownFs;
extern const char* const kBloomUpFs;
extern const char* const kCompositeFs;
extern const char* const kUiVs;
extern const char* const kUiFs;

}  // namespace fw::gl::shaders
