/*
 * Copies a framebuffer to the CPU in two halves so that the caller need not wait. queue takes a
 * free slot, issues the scaling blit and the read into the slot's buffer, and sets a fence behind
 * them; collect looks at the oldest busy slot, maps its buffer and frees it. Slots are numbered as
 * they are queued, so images come back in that order.
 */
#include "platform/render/gles/gl_readback.h"

#include <algorithm>
#include <cstring>

namespace fw::gl {

ScaledReadback::~ScaledReadback() {
  for (Slot& s : slots_) {
    if (s.fence) glDeleteSync(s.fence);
    if (s.pbo) glDeleteBuffers(1, &s.pbo);
    if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
    if (s.colour) glDeleteTextures(1, &s.colour);
  }
}

bool ScaledReadback::prepare(Slot& s, int width, int height) {
  // A slot keeps its storage while the requested size stays the same; a new size reallocates the
  // texture and buffer under the same names.
  if (s.fbo && s.width == width && s.height == height) return true;
  if (!s.fbo) {
    glGenFramebuffers(1, &s.fbo);
    glGenTextures(1, &s.colour);
    glGenBuffers(1, &s.pbo);
  }
  glBindTexture(GL_TEXTURE_2D, s.colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.colour, 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, s.pbo);
  glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(width) * height * 4, nullptr, GL_STREAM_READ);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  s.width = width;
  s.height = height;
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool ScaledReadback::queue(GLuint source, int sourceWidth, int sourceHeight, int width, int height) {
  Slot* slot = nullptr;
  for (Slot& s : slots_)
    if (!s.busy) slot = &s;
  if (!slot || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return false;
  if (!prepare(*slot, width, height)) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, slot->fbo);
  glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, slot->fbo);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, slot->pbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // With a pack buffer bound, the null pointer is an offset of 0 into it, so the call can return
  // without waiting for the pixels.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, source);
  slot->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  slot->busy = true;
  slot->order = queued_++;
  return true;
}

std::optional<Image> ScaledReadback::collect(bool wait) {
  Slot* oldest = nullptr;
  for (Slot& s : slots_)
    if (s.busy && (!oldest || s.order < oldest->order)) oldest = &s;
  if (!oldest) return std::nullopt;
  const GLuint64 timeout = wait ? 1'000'000'000ull : 0;
  // The flush bit submits the fence; without it, polling with a timeout of 0 might never see it
  // signal.
  const GLenum state = glClientWaitSync(oldest->fence, GL_SYNC_FLUSH_COMMANDS_BIT, timeout);
  if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) {
    // When waiting, a timeout after one second goes on to the map, which itself blocks until the
    // GPU has finished writing the buffer.
    if (!wait) return std::nullopt;
  }
  glDeleteSync(oldest->fence);
  oldest->fence = nullptr;
  // The slot is free from here on, so a failed map loses this image but not the slot.
  oldest->busy = false;
  Image image(oldest->width, oldest->height);
  const size_t row = size_t(oldest->width) * 4;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, oldest->pbo);
  const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(row * oldest->height), GL_MAP_READ_BIT);
  if (mapped) {
    // GL's rows run bottom-up; ours top-down.
    const auto* src = static_cast<const uint8_t*>(mapped);
    for (int y = 0; y < oldest->height; ++y)
      std::memcpy(&image.rgba[size_t(y) * row], src + size_t(oldest->height - 1 - y) * row, row);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  if (!mapped) return std::nullopt;
  return image;
}

}  // namespace fw::gl
