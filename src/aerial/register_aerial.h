#pragma once

namespace fw {

class TypeRegistry;

// The aerial and flying effects: shells and the battery cake, rockets and the rack, roman
// candles and their stars, the spinner, the flyer and the flash.
void registerAerialTypes(TypeRegistry& registry);

}  // namespace fw
