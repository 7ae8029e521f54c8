#pragma once

namespace fw {

// What components may ask of the application itself.
class AppControl {
 public:
  virtual ~AppControl() = default;
  virtual void quit() = 0;
  virtual void setTargetFrameRate(int fps) = 0;
};

}  // namespace fw
