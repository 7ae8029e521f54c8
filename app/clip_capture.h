#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/clip_keeper.h"
#include "app/clip_requests.h"
#include "app/clip_writer.h"

namespace fw {

class Renderer;
class World;

// The capture button's work for a run with --clip-capture: keeps the last seconds of pictures
// and sound and writes them as a clip on a tap, or hands the tap to a shell's own recorder.
class ClipCapture {
 public:
  // Registers the button's ClipRequests with the world. Clips are written under `folder`.
  ClipCapture(World& world, std::filesystem::path folder);
  // A shell that records clips itself (a browser page): a tap calls it, and its line is shown.
  void setHandler(std::function<std::string()> handler) { handler_ = std::move(handler); }
  bool handled() const { return static_cast<bool>(handler_); }
  // Without a handler: keep pictures and sound from now on, for the clips this run writes.
  void startKeeping() { keeper_ = std::make_unique<ClipKeeper>(); }
  bool keeping() const { return keeper_ != nullptr; }
  // After each drawn frame: one picture in every few is scaled down on the GPU and read back a
  // frame or two later, so that keeping a clip costs the frame loop next to nothing.
  void keepFrame(Renderer& renderer, double time, int screenWidth, int screenHeight);
  void addAudio(const std::vector<float>& interleavedStereo);
  // Once a frame: a tap starts a clip; the button's line follows the writer while it works.
  void serve(Renderer& renderer);
  // A shell's recorder answering later: while busy the line stays up; a final line is logged.
  void setStatus(const std::string& status, bool busy);
  // Waits for a clip still being written and says how it went.
  void finish();

 private:
  void collectReadbacks(Renderer& renderer, bool wait);
  void reportWritten();
  // Sets the button's line; its age starts again when it changes or answers a tap.
  void say(const std::string& status, bool tapped = false);
  World& world_;
  std::filesystem::path folder_;
  std::shared_ptr<ClipRequests> requests_;
  std::function<std::string()> handler_;
  std::unique_ptr<ClipKeeper> keeper_;
  ClipWriter writer_;
  bool statusFollowsWriter_ = false;
  // Running time and sound position of each scaled read-back still on its way from the GPU.
  std::deque<std::pair<double, uint64_t>> readbacks_;
};

}  // namespace fw
