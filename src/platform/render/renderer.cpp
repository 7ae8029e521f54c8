/*
 * Default scaled capture: at most three images, read back and resized when queued, then handed out
 * oldest first, so collecting has nothing to wait for.
 */
#include "platform/render/renderer.h"

namespace fw {

bool Renderer::queueScaledCapture(int width, int height) {
  if (width <= 0 || height <= 0 || scaledCaptures_.size() >= 3) return false;
  const Image frame = capture();
  if (frame.empty()) return false;
  scaledCaptures_.push_back(resizeImage(frame, width, height));
  return true;
}

std::optional<Image> Renderer::collectScaledCapture(bool) {
  if (scaledCaptures_.empty()) return std::nullopt;
  Image image = std::move(scaledCaptures_.front());
  scaledCaptures_.pop_front();
  return image;
}

}  // namespace fw
