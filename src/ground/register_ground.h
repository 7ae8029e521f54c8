#pragma once
#include "platform/scene/type_info.h"

namespace fw {

// Registers the firecracker and ground-effect components with the scene loader.
void registerGroundTypes(TypeRegistry& registry);

}  // namespace fw
