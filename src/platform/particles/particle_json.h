#pragma once
// Reading and writing ParticleConfig as JSON. Every field has a default, so a config can be as
// short as {"emission": {"bursts": [{"count": 200}]}}. Errors never throw across this API: the
// parse reports false and a message that starts with the field path, for example
//   main.startSpeed: expected number, [min, max] or {"curve": [[t, v], ...]}
//   shape.tpye: unknown field (did you mean "type"?)
//
// Forms (see particle_json.cpp for the full list of fields):
//   value     3 | [min, max] | {"curve": [[t, v], ...], "multiplier": m}
//   colour    "#rrggbb" | "#rrggbbaa" (sRGB, converted to linear) | [r, g, b] | [r, g, b, a] (linear)
//   startColor  colour | [colour, colour] (random between) | {"gradient": gradient}
//   gradient  {"color": [[t, colour], ...], "alpha": [[t, a], ...]}
//   curve     [[t, v], ...] with t in [0, 1], ascending
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/particles/particle_config.h"

namespace fw {

// Parses j into out (out is only written when the parse succeeds). On failure returns false and
// sets *error (when given) to a message naming the field path.
bool parseParticleConfig(const nlohmann::json& j, ParticleConfig& out, std::string* error = nullptr);

// Same from text; JSON syntax errors are reported with their byte position.
bool parseParticleConfigText(std::string_view text, ParticleConfig& out, std::string* error = nullptr);

// The full config, every field written, in the forms the parser reads (for inspection and tests:
// parse(toJson(c)) == c).
nlohmann::json particleConfigToJson(const ParticleConfig& config);

}  // namespace fw
