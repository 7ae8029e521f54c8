#pragma once
#include <filesystem>
#include <string>

namespace fw {

class Content;
class Renderer;
class GraphicsContext;

// Renders a catalog picture for every item template whose `_sprite` names a file under
// thumbs/: the item standing on the ground at night, lit from the front, framed to fill the
// tile. Writes into the scene-data folder; failures go to the log.
struct ThumbnailResult {
  int written = 0;
  int failed = 0;  // pictures that could not be written (a read-only or full folder)
};
ThumbnailResult renderThumbnails(Content& content, GraphicsContext& context, Renderer& renderer, int size);

}  // namespace fw
