#pragma once
#include <cstdint>

namespace fw {

class World;

// A hash of everything the live scene holds: every node's name, tag, active flag and local
// pose, and every component's fields, in tree order, plus the running time and frame count.
// Two seeded runs that agree bit for bit hash the same.
uint64_t stateHash(const World& world);

}  // namespace fw
