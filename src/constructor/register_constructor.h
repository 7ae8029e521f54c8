#pragma once
#include "platform/scene/type_info.h"

namespace fw {

// The battery constructor's components: the screen, its controls and the constructed battery.
void registerConstructorTypes(TypeRegistry& r);

}  // namespace fw
