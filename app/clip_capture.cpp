/*
 * Turns taps counted in the shared ClipRequests into clips, through a shell's handler or by
 * handing the kept pictures and sound to a writer thread. keepFrame() queues scaled read-backs and
 * collects them on later frames, while serve() answers the tap and carries the writer's status to
 * the button until the writer is done. startKeeping() has to come before keepFrame().
 */
#include "app/clip_capture.h"

#include <optional>

#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/scene/world.h"

namespace fw {

ClipCapture::ClipCapture(World& world, std::filesystem::path folder)
    : world_(world), folder_(std::move(folder)), requests_(std::make_shared<ClipRequests>()) {
  world.setService(requests_);
}

void ClipCapture::keepFrame(Renderer& renderer, double time, int screenWidth, int screenHeight) {
  if (keeper_->wantsFrame(time)) {
    int w = 0, h = 0;
    ClipKeeper::clipSize(screenWidth, screenHeight, w, h);
    if (renderer.queueScaledCapture(w, h)) readbacks_.push_back({time, keeper_->audioFrames()});
    keeper_->frameTaken(time);
  }
  collectReadbacks(renderer, false);
}

void ClipCapture::addAudio(const std::vector<float>& interleavedStereo) {
  if (keeper_) keeper_->addAudio(interleavedStereo);
}

// Relies on pictures arriving in the order they were queued, so each belongs to the front entry.
// Without `wait`, a picture not yet there ends the loop until a later call; with it, an empty
// result drops the entry, which keeps the others paired.
void ClipCapture::collectReadbacks(Renderer& renderer, bool wait) {
  while (!readbacks_.empty()) {
    std::optional<Image> picture = renderer.collectScaledCapture(wait);
    if (!picture && !wait) return;
    if (picture) keeper_->addFrame(readbacks_.front().first, readbacks_.front().second, std::move(*picture));
    readbacks_.pop_front();
  }
}

void ClipCapture::serve(Renderer& renderer) {
  ClipRequests& requests = *requests_;
  if (requests.pending > 0) {
    // Several taps since the last call make one clip.
    requests.pending = 0;
    if (handler_) {
      say(handler_(), true);
    } else if (keeper_) {
      collectReadbacks(renderer, true);
      writer_.start(keeper_->snapshot(), folder_);
      say(writer_.status(), true);
      statusFollowsWriter_ = true;
    }
    if (world_.tracing()) world_.trace("clip", {{"status", requests.status}});
  }
  if (statusFollowsWriter_) {
    // Read before the status: a writer that ends between the two reads is reported on the next
    // call, with its last line.
    const bool done = !writer_.busy();
    say(writer_.status());
    requests.busy = !done;
    if (done) reportWritten();
  }
}

void ClipCapture::say(const std::string& status, bool tapped) {
  // A tap restarts the line's age even when the words are the same, so the button shows it again.
  if (status == requests_->status && !tapped) return;
  requests_->status = status;
  requests_->statusSince = world_.clock().unscaledTime();
}

void ClipCapture::setStatus(const std::string& status, bool busy) {
  say(status);
  requests_->busy = busy;
  if (!busy) logInfo(status);
  if (world_.tracing()) world_.trace("clip", {{"status", status}});
}

void ClipCapture::finish() {
  if (!statusFollowsWriter_) return;
  writer_.wait();
  reportWritten();
}

void ClipCapture::reportWritten() {
  statusFollowsWriter_ = false;
  std::string line = writer_.status();
  if (!writer_.saved().empty()) line += " (" + writer_.saved().string() + ")";
  logInfo(line);
  if (world_.tracing()) world_.trace("clip", {{"status", writer_.status()}});
}

}  // namespace fw
