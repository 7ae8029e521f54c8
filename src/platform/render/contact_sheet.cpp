/*
 * Shrinks offered frames to one cell size, set by the first accepted frame, thins them out as they
 * pile up, and tiles what is left into a single image. add() fills cells_; layout() derives the
 * grid from the current number of cells, compose() paints by that layout and write() saves the
 * result. Composing changes no state, so frames can still be added afterwards.
 */
#include "platform/render/contact_sheet.h"

#include <algorithm>
#include <cstdint>

#include "platform/render/render_log.h"

namespace fw {

ContactSheet::ContactSheet(int cellWidth, int columns, int maxFrames, int gap)
    : maxCellWidth_(std::max(8, cellWidth)), cellWidth_(maxCellWidth_), columns_(std::max(1, columns)), maxFrames_(std::max(2, maxFrames)),
      gap_(std::max(0, gap)) {}

bool ContactSheet::add(const uint8_t* rgba, int width, int height) {
  // An unusable frame returns before offered_ counts it, so it does not shift the spacing.
  if (!rgba || width <= 0 || height <= 0) return false;
  const int index = offered_++;
  if (index % stride_ != 0) return false;
  if (cells_.empty()) {
    // A cell is cellWidth wide, or narrower for a frame taller than twice its width, so that a
    // sliver of a frame cannot make a sheet of gigabytes.
    const int64_t tallest = int64_t(maxCellWidth_) * 2;
    // Rounds to nearest: at 256 wide, 1920x1080 gives a 256x144 cell. A 100x1000 frame would need
    // 2560 rows, so it is held to 512 and becomes 51 wide.
    const int64_t h = (int64_t(maxCellWidth_) * height + width / 2) / width;
    cellHeight_ = int(std::clamp<int64_t>(h, 1, tallest));
    cellWidth_ = h > tallest ? std::max(1, int((tallest * width + height / 2) / height)) : maxCellWidth_;
  }
  Image frame(width, height);
  std::copy(rgba, rgba + static_cast<size_t>(width) * height * 4, frame.rgba.begin());
  cells_.push_back(resizeImage(frame, cellWidth_, cellHeight_));
  if (static_cast<int>(cells_.size()) > maxFrames_) {
    // Keep frames 0, 2, 4, ... (offered indices multiple of 2 * stride) and space out the rest.
    std::vector<Image> kept;
    for (size_t i = 0; i < cells_.size(); i += 2) kept.push_back(std::move(cells_[i]));
    cells_ = std::move(kept);
    // With maxFrames_ 36, index 36 makes 37 cells; 19 stay (0, 2 ... 36) and index 37 is then
    // skipped.
    stride_ *= 2;
  }
  return true;
}

ContactSheetLayout ContactSheet::layout() const {
  ContactSheetLayout l;
  const int n = frameCount();
  l.gap = gap_;
  l.cellWidth = cellWidth_;
  l.cellHeight = cellHeight_;
  l.columns = n == 0 ? 0 : std::min(columns_, n);
  // Rounds up: 7 frames in 6 columns take (7 + 5) / 6 = 2 rows.
  l.rows = n == 0 ? 0 : (n + columns_ - 1) / columns_;
  l.width = l.columns * cellWidth_ + (l.columns + 1) * gap_;
  l.height = l.rows * cellHeight_ + (l.rows + 1) * gap_;
  return l;
}

Image ContactSheet::compose() const {
  const ContactSheetLayout l = layout();
  Image sheet(l.width, l.height);
  for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
    sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 40;
    sheet.rgba[i + 3] = 255;
  }
  for (int i = 0; i < frameCount(); ++i) {
    const Image& cell = cells_[i];
    const int x0 = l.cellX(i), y0 = l.cellY(i);
    for (int y = 0; y < cell.height; ++y)
      std::copy(cell.pixel(0, y), cell.pixel(0, y) + cell.width * 4, sheet.pixel(x0, y0 + y));
  }
  return sheet;
}

bool ContactSheet::write(const std::string& path) const {
  if (cells_.empty()) {
    render::logWarning("contact sheet " + path + " has no frames; nothing written");
    return false;
  }
  return writePng(path, compose());
}

}  // namespace fw
