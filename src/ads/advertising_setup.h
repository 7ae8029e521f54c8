#pragma once
#include <filesystem>
#include <string>

namespace fw {

class World;
class Node;

struct AdvertisingSetup {
  std::filesystem::path dataDir;     // the scene-data folder: config/ads.json, ads/*.json
  std::filesystem::path userFolder;  // the per-user data folder: consent.json
  Node* cardTemplate = nullptr;  // template "HouseAdCard" (data/ui/ads.json)
  Node* dialogTemplate = nullptr;  // template "ConsentDialog"
};

// Registers the services the advertising controller works through: the configuration, the
// house-card ad provider and the local consent package with its region rule and browser link.
// False with `error` set when the configuration cannot be read; the app then runs without ads
// (the controller only counts returns).
bool installAdvertising(World& world, const AdvertisingSetup& setup, std::string& error);

}  // namespace fw
