#pragma once

namespace fw {

class TypeRegistry;

// Every component type that scene data may name: the engine's and the system's own.
void registerAllTypes(TypeRegistry& registry);

}  // namespace fw
