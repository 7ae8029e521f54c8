#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace fw {

// One full-screen "house" advertisement: the app's own card, read from a JSON file
//
//   {"headline": "...", "text": "...", "picture": "texture name or file.png",
//    "background": [r,g,b,a], "panel": [r,g,b,a], "headlineColor": [r,g,b,a], "textColor": [r,g,b,a]}
//
// Only the headline and the text are required; colours take three or four values in [0, 1].
struct HouseCard {
  std::string headline;
  std::string text;
  std::string picture;
  glm::vec4 background{0.02f, 0.03f, 0.08f, 0.96f};
  glm::vec4 panel{0.10f, 0.12f, 0.26f, 1.0f};
  glm::vec4 headlineColor{1.0f, 0.85f, 0.45f, 1.0f};
  glm::vec4 textColor{0.92f, 0.94f, 1.0f, 1.0f};
};

// The card files of a folder (*.json), in name order; empty if the folder is missing.
std::vector<std::filesystem::path> listHouseCards(const std::filesystem::path& folder);

// The card in `file`, or nullopt with `error` naming the file and what is wrong.
std::optional<HouseCard> readHouseCard(const std::filesystem::path& file, std::string& error);

}  // namespace fw
