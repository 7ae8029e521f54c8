#pragma once

namespace fw {

// The drawable size in pixels; the app updates it when the window changes.
struct Screen {
  int width = 1280;
  int height = 720;
  float aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
};

}  // namespace fw
