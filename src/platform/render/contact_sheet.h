#pragma once
// Collects downscaled frames over a run and writes them as one PNG grid (contact.png), so a
// whole headless show can be judged at a glance. Frames keep the aspect of the first frame.
//
// A run may be longer than the sheet: once `maxFrames` are held, every second frame is dropped
// and from then on only every second offered frame is kept (doubling again as needed), so the
// sheet always spans the whole run at an even spacing.
#include <string>
#include <vector>

#include "platform/render/image.h"

namespace fw {

struct ContactSheetLayout {
  int columns = 0;
  int rows = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  int width = 0;   // whole sheet, gaps included
  int height = 0;
  // Top-left corner of cell `index` in the sheet.
  int cellX(int index) const { return gap + (index % columns) * (cellWidth + gap); }
  int cellY(int index) const { return gap + (index / columns) * (cellHeight + gap); }
  int gap = 0;
};

class ContactSheet {
 public:
  explicit ContactSheet(int cellWidth = 256, int columns = 6, int maxFrames = 36, int gap = 4);

  // Offers a frame (8-bit RGBA, row 0 at the top). Returns true when it was kept.
  bool add(const uint8_t* rgba, int width, int height);
  bool add(const Image& frame) { return add(frame.rgba.data(), frame.width, frame.height); }

  int frameCount() const { return static_cast<int>(cells_.size()); }
  int stride() const { return stride_; }
  ContactSheetLayout layout() const;
  Image compose() const;
  bool write(const std::string& path) const;

 private:
  int maxCellWidth_;
  int cellWidth_;  // narrower than maxCellWidth_ for very tall frames
  int columns_;
  int maxFrames_;
  int gap_;
  int cellHeight_ = 0;
  int stride_ = 1;    // keep one offered frame out of this many
  int offered_ = 0;   // frames offered since the start
  std::vector<Image> cells_;
};

}  // namespace fw
