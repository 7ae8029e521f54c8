#pragma once
// The UI's touch handling, a World service.
//
// The app installs it once per world, after the TouchInput and Screen services:
//
//   UiEventSystem& ui = UiEventSystem::install(world);
//
// From then on every frame, first thing (an input hook), it reads TouchInput's touches, finds the
// UI element under each (front to back), delivers pointer events to the components of the nodes
// it finds (see ui_pointer_events.h) and keeps the current selection. It also fills TouchInput's
// `overUi` and `selectedUi`, so gameplay code can ask whether a touch is on the UI.
//
// Text entry: while `wantsTextInput()` is true the app keeps SDL text input on and passes what
// it gets to `textInput` (SDL_TEXTINPUT text), `backspace` and `submit` (Return).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/object.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_pointer_events.h"

namespace fw {

class Node;
class World;
class UiTextInput;

class UiEventSystem {
 public:
  // Creates the service on `world`, hooks it to TouchInput and to the start of every frame.
  static UiEventSystem& install(World& world);

  // Pixels a touch must move from where it began before it counts as a drag.
  float dragThreshold = 10.0f;

  // Handles this frame's touches; the input hook calls it.
  void process(World& world);

  // Whether the touch was over a UI element this frame.
  bool overUi(int fingerId) const;
  // The topmost element that catches touches at a pixel, or null.
  Node* hitTest(const World& world, glm::vec2 px) const;

  Node* selected() const { return selected_.get(); }
  // Changing the selection ends the edit of a text input that loses it.
  void setSelected(Node* node);

  bool wantsTextInput() const { return focusedInput() != nullptr; }
  UiTextInput* focusedInput() const;
  void textInput(const std::string& utf8);
  void backspace();
  void submit();

 private:
  struct Finger {
    int id = 0;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    Ref<Node> hovered;
    Ref<Node> press;
    Ref<Node> dragTarget;
    bool dragging = false;
    bool wasDragged = false;
    bool eligibleForClick = true;
  };

  Finger* finger(int id);
  void began(Finger& f, Node* hit);
  void moved(Finger& f, Node* hit);
  void ended(Finger& f, Node* hit, bool canceled);
  void hover(Finger& f, Node* hit);
  PointerEvent event(const Finger& f) const;
  Node* topmost(glm::vec2 px) const;

  std::vector<UiElement> elements_;  // this frame's layout
  glm::vec2 screen_{0.0f};
  std::vector<Finger> fingers_;
  std::vector<int> overUi_;
  Ref<Node> selected_;
};

}  // namespace fw
