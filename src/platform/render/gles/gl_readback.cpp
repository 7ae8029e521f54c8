/*
 * Copies a framebuffer back to the CPU at another size through a few slots, each with its own
 * target, pixel buffer and fence. queue() takes a free slot, has prepare() size it, and issues the
 * blit, the read and the fence; collect() later checks the oldest fence, frees the slot and copies
 * the pixels out. A slot stays busy between the two, so its buffer is not resized or overwritten
 * while a read is pending.
 */
#include "platform/render/gles/gl_readback.h"

#include <algorithm>
#include <cstring>

#ifdef __EMSCRIPTEN__
// WebGL copies a buffer out rather than mapping it for reading.
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
#endif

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
  // Storage is remade only when the size changes; the GL names are kept for the slot's whole life.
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
  // Four bytes per RGBA8 pixel, so 640 x 360 takes 921600 bytes.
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
  // Turned upside down on the way, so the read rows run top-down as ours do.
  glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, slot->fbo);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, slot->pbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // With a pack buffer bound, the last argument is an offset into it, so the call queues a copy
  // instead of waiting for the pixels.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, source);
  // Placed after the read, so that a signalled fence means the buffer has been filled.
  slot->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  slot->busy = true;
  slot->order = queued_++;
  return true;
}

std::optional<Image> ScaledReadback::collect(bool wait) {
  Slot* oldest = nullptr;
  // queued_ numbers the reads, so the lowest order is the oldest: of busy slots holding 4, 5 and
  // 3, the one with 3 is taken.
  for (Slot& s : slots_)
    if (s.busy && (!oldest || s.order < oldest->order)) oldest = &s;
  if (!oldest) return std::nullopt;
  const GLuint64 timeout = wait ? 1'000'000'000ull : 0;
  const GLenum state = glClientWaitSync(oldest->fence, GL_SYNC_FLUSH_COMMANDS_BIT, timeout);
  // Without wait, an unsignalled fence leaves the slot busy for a later call. With wait, the limit
  // is one second, given in nanoseconds; after that the buffer is read regardless, and GL finishes
  // the pending copy first.
  if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) {
    if (!wait) return std::nullopt;
  }
  glDeleteSync(oldest->fence);
  oldest->fence = nullptr;
  // The slot is freed before the pixels are read, so a failed mapping does not keep it occupied.
  oldest->busy = false;
  Image image(oldest->width, oldest->height);
  const GLsizeiptr bytes = GLsizeiptr(image.rgba.size());
  glBindBuffer(GL_PIXEL_PACK_BUFFER, oldest->pbo);
#ifdef __EMSCRIPTEN__
  glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, bytes, image.rgba.data());
  const bool read = true;
#else
  const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, bytes, GL_MAP_READ_BIT);
  const bool read = mapped != nullptr;
  if (read) {
    std::memcpy(image.rgba.data(), mapped, size_t(bytes));
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  }
#endif
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  if (!read) return std::nullopt;
  return image;
}

}  // namespace fw::gl
