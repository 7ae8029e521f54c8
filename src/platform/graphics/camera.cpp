/*
 * Converts between world space, viewport and pixels for a camera placed by its node, and picks the
 * camera in use. The matrices serve drawing; screenRay and worldToScreen do the same geometry
 * directly from the node's position and rotation, so a change to the projection must be made in
 * both places.
 */
#include "platform/graphics/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/graphics/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void Camera::reflect(TypeBuilder<Camera>& t) {
  t.base<Component>();
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("nearClip", &Camera::nearClip);
  t.field("farClip", &Camera::farClip);
}

// Without a Screen service the size falls back to 1280 by 720, the defaults of Screen itself.
int Camera::pixelWidth() const {
  const Screen* s = world().service<Screen>();
  return s ? s->width : 1280;
}

int Camera::pixelHeight() const {
  const Screen* s = world().service<Screen>();
  return s ? s->height : 720;
}

Camera* activeCamera(const World& world) {
  for (Camera* c : world.componentsOf<Camera>())
    if (c->enabled() && c->node().activeInHierarchy()) return c;
  return nullptr;
}

float Camera::aspect() const { return pixelHeight() > 0 ? float(pixelWidth()) / float(pixelHeight()) : 1.0f; }

glm::vec2 Camera::screenToViewport(const glm::vec2& px) const {
  // On a 1280 by 720 screen, pixel (320, 180) becomes (0.25, 0.75).
  return {px.x / float(pixelWidth()), 1.0f - px.y / float(pixelHeight())};
}

glm::mat4 Camera::viewMatrix() const {
  const Node& n = node();
  const glm::vec3 eye = n.position();
  const glm::mat4 lh = glm::lookAtLH(eye, eye + n.forward(), n.up());
  // Flip Z so that a standard right-handed projection sees the same picture.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * lh;
}

glm::mat4 Camera::projectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearClip, farClip);
}

void Camera::screenRay(const glm::vec2& px, glm::vec3& origin, glm::vec3& direction) const {
  const glm::vec2 v = screenToViewport(px);
  const float ndcX = v.x * 2.0f - 1.0f;
  const float ndcY = v.y * 2.0f - 1.0f;
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // A point on the plane one unit ahead, where the half height is tanHalf: at 60 degrees and 16:9
  // the middle of the right edge is about (1.03, 0, 1).
  const glm::vec3 local(ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.0f);
  origin = node().position();
  direction = glm::normalize(node().rotation() * local);
}

glm::vec3 Camera::worldToScreen(const glm::vec3& p) const {
  const glm::vec3 local = glm::inverse(node().rotation()) * (p - node().position());
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // A point level with the camera has no projection; returning early avoids dividing by almost
  // zero.
  if (std::abs(local.z) < 1e-6f) return {0, 0, local.z};
  const float ndcX = local.x / (local.z * tanHalf * aspect());
  const float ndcY = local.y / (local.z * tanHalf);
  // Behind the camera the negative z also mirrors x and y, so callers must check z before using
  // the pixels.
  return {(ndcX * 0.5f + 0.5f) * float(pixelWidth()), (0.5f - ndcY * 0.5f) * float(pixelHeight()), local.z};
}

}  // namespace fw
