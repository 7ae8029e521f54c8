/*
 * Turns each frame's touches into pointer events for the components of UI nodes. process lays out
 * the UI, cancels fingers that vanished, then finds the topmost element under each touch and goes
 * on to began, moved or ended. A Finger record carries the hovered, pressed and dragged nodes from
 * frame to frame. The selection is shared by all fingers: a press can clear it, a control can take
 * it in its press handler, and typed text goes to the input it points to.
 */
#include "platform/ui/ui_event_system.h"

#include <algorithm>
#include <memory>

#include "platform/input/touch_input.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_text_input.h"

namespace fw {
namespace {

// Components that are switched off, or whose node is, hear nothing.
template <class H>
std::vector<Ref<Component>> handlersOn(const Node& n) {
  std::vector<Ref<Component>> out;
  if (!n.activeInHierarchy()) return out;
  for (const auto& c : n.components())
    if (c->alive() && c->enabled() && dynamic_cast<H*>(c.get())) out.emplace_back(c.get());
  return out;
}

// Finds the nearest node, starting with `from` itself, that has a live and enabled H; null when
// there is none or `from` is null.
template <class H>
Node* handlerNode(Node* from) {
  for (Node* n = from; n; n = n->parent())
    if (!handlersOn<H>(*n).empty()) return n;
  return nullptr;
}

// Calls every handler of `n`; the list is taken first, since a handler may change the node.
template <class H, class F>
void deliver(Node* n, F&& call) {
  if (!n) return;
  // A Ref that reads null by the time its turn comes is skipped.
  for (const Ref<Component>& r : handlersOn<H>(*n))
    if (Component* c = r.get()) call(*dynamic_cast<H*>(c));
}

// Delivers to the first node from `from` up that has a handler, and returns that node.
template <class H, class F>
Node* deliverUp(Node* from, F&& call) {
  Node* n = handlerNode<H>(from);
  deliver<H>(n, call);
  return n;
}

// One enabled image or text with raycastTarget is enough. Alpha is not tested, so a fully
// transparent image still catches touches.
bool catchesTouches(const UiElement& e) {
  if (!e.raycasts) return false;
  if (const UiImage* img = e.node->get<UiImage>(); img && img->enabled() && img->raycastTarget) return true;
  if (const UiText* txt = e.node->get<UiText>(); txt && txt->enabled() && txt->raycastTarget) return true;
  return false;
}

}  // namespace

UiEventSystem& UiEventSystem::install(World& world) {
  auto events = std::make_shared<UiEventSystem>();
  UiEventSystem* raw = events.get();
  world.setService(events);
  // TouchInput must already be a service here, or its two callbacks stay unset. They and the hook
  // keep a bare pointer, so this object must outlive their use.
  if (TouchInput* touch = world.service<TouchInput>()) {
    touch->overUi = [raw](int fingerId) { return raw->overUi(fingerId); };
    touch->selectedUi = [raw] { return raw->selected(); };
  }
  world.addInputHook([raw](World& w) { raw->process(w); });
  return *raw;
}

void UiEventSystem::process(World& world) {
  // The size and layout are stored for the whole frame; topmost and event read them, so they must
  // be set before any finger is handled.
  screen_ = screenSizeOf(world);
  elements_ = layoutUi(world, screen_);
  overUi_.clear();
  const TouchInput* touch = world.service<TouchInput>();
  const std::vector<Touch> touches = touch ? touch->touches() : std::vector<Touch>{};

  // A finger that vanished without ending (the app lost focus) is cancelled.
  for (size_t i = 0; i < fingers_.size();) {
    const int id = fingers_[i].id;
    const bool present = std::any_of(touches.begin(), touches.end(), [id](const Touch& t) { return t.fingerId == id; });
    if (present) {
      ++i;
      continue;
    }
    Finger f = fingers_[i];
    // Erased before the handlers run. The index stays put because the next finger moves into this
    // slot.
    fingers_.erase(fingers_.begin() + long(i));
    ended(f, nullptr, true);
  }

  for (const Touch& t : touches) {
    Node* hit = topmost(t.position);
    if (hit) overUi_.push_back(t.fingerId);
    Finger* f = finger(t.fingerId);
    // A new touch under an id still being tracked first ends the old press as cancelled, so its
    // handlers get their up event.
    if (t.phase == TouchPhase::Began && f) {
      Finger stale = *f;
      fingers_.erase(fingers_.begin() + (f - fingers_.data()));
      ended(stale, nullptr, true);
      f = nullptr;
    }
    if (!f) {
      if (t.ended()) continue;  // ended before we ever saw it
      fingers_.push_back(Finger{});
      f = &fingers_.back();
      f->id = t.fingerId;
      f->pressPosition = t.position;
    }
    // Measured against the position of the previous frame, so it must be computed before position
    // is overwritten.
    f->delta = t.phase == TouchPhase::Began ? glm::vec2(0.0f) : t.position - f->position;
    f->position = t.position;
    // Measured straight from the press point, and it stays set if the finger returns. With the
    // default threshold of 10, a move by (6, 8) is exactly 10 away and not yet a drag.
    if (glm::distance(f->position, f->pressPosition) > dragThreshold) f->wasDragged = true;

    // Handlers may start new touches' bookkeeping; work on a copy and write it back.
    Finger copy = *f;
    if (t.phase == TouchPhase::Began) {
      began(copy, hit);
    } else if (t.inProgress()) {
      moved(copy, hit);
    } else {
      // Removed first, so that handlers called by ended no longer find this finger in the list.
      fingers_.erase(fingers_.begin() + (f - fingers_.data()));
      ended(copy, hit, t.phase == TouchPhase::Canceled);
      continue;
    }
    // Looked up again because `f` may dangle if the list changed during the handlers; if the
    // finger is gone, the copy is dropped.
    if (Finger* again = finger(copy.id)) *again = copy;
  }
}

// The pointer holds only until fingers_ is changed.
UiEventSystem::Finger* UiEventSystem::finger(int id) {
  for (Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

Node* UiEventSystem::topmost(glm::vec2 px) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
    if (it->contains(px) && catchesTouches(*it)) return it->node;
  return nullptr;
}

// Makes a fresh layout where topmost uses the stored one, so it sees UI changes made since process
// ran.
Node* UiEventSystem::hitTest(const World& world, glm::vec2 px) const {
  const std::vector<UiElement> elements = layoutUi(world, screenSizeOf(world));
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (it->contains(px) && catchesTouches(*it)) return it->node;
  return nullptr;
}

bool UiEventSystem::overUi(int fingerId) const {
  return std::find(overUi_.begin(), overUi_.end(), fingerId) != overUi_.end();
}

PointerEvent UiEventSystem::event(const Finger& f) const {
  PointerEvent e;
  e.fingerId = f.id;
  e.position = f.position;
  e.delta = f.delta;
  e.pressPosition = f.pressPosition;
  e.wasDragged = f.wasDragged;
  e.hovered = f.hovered;
  e.pressed = f.press;
  e.dragged = f.dragTarget;
  // Canvas units of the canvas under the touch (or the first one).
  const UiElement* canvas = nullptr;
  // Picks the first element that is the hovered or dragged node; if neither is found, the first
  // element of the layout supplies the scale.
  for (const UiElement& el : elements_) {
    if (!canvas) canvas = &el;
    if (el.node == f.hovered.get() || el.node == f.dragTarget.get()) {
      canvas = &el;
      break;
    }
  }
  if (canvas) {
    e.canvasScale = canvas->scale;
    // Flips y, since screen pixels run down and canvas units up: on a 1920 high screen at scale 2,
    // pixel y 480 becomes (1920 - 480) / 2 = 720. The delta needs just a change of sign.
    e.canvasPosition = glm::vec2(f.position.x, screen_.y - f.position.y) / canvas->scale;
    e.canvasDelta = glm::vec2(f.delta.x, -f.delta.y) / canvas->scale;
    e.canvasPressPosition = glm::vec2(f.pressPosition.x, screen_.y - f.pressPosition.y) / canvas->scale;
  }
  return e;
}

void UiEventSystem::hover(Finger& f, Node* hit) {
  Node* old = f.hovered.get();
  if (old == hit) return;
  // The nearest node holding both old and new hover. It and its ancestors hear nothing: moving
  // between two buttons of one panel sends exit to the first and enter to the second, but none to
  // the panel.
  Node* common = nullptr;
  if (old && hit)
    for (Node* a = old; a; a = a->parent())
      if (a == hit || hit->isDescendantOf(a)) {
        common = a;
        break;
      }
  // Built before `hovered` changes, so exit events carry the old node and enter events the new
  // one.
  const PointerEvent e = event(f);
  for (Node* n = old; n && n != common; n = n->parent())
    deliver<UiPointerExitHandler>(n, [&](UiPointerExitHandler& h) { h.onPointerExit(e); });
  f.hovered = hit;
  const PointerEvent entered = event(f);
  for (Node* n = hit; n && n != common; n = n->parent())
    deliver<UiPointerEnterHandler>(n, [&](UiPointerEnterHandler& h) { h.onPointerEnter(entered); });
}

void UiEventSystem::began(Finger& f, Node* hit) {
  hover(f, hit);
  // A press on anything that is not the selected control (or on no UI at all) clears the
  // selection; a selectable control then takes it in its own press handler.
  Node* selectable = nullptr;
  for (Node* n = hit; n && !selectable; n = n->parent())
    if (n->get<Selectable>()) selectable = n;
  // Runs before the press handlers, so a text input losing the selection ends its edit before
  // another control takes it.
  if (selectable != selected_.get()) setSelected(nullptr);

  PointerEvent e = event(f);
  Node* press = deliverUp<UiPointerDownHandler>(hit, [&](UiPointerDownHandler& h) { h.onPointerDown(e); });
  // A node that handles clicks but not presses is still remembered, so that ended can match the
  // release to it.
  f.press = press ? press : handlerNode<UiClickHandler>(hit);
  // Chosen once at the press; the finger keeps this target wherever it moves.
  f.dragTarget = handlerNode<UiDragHandler>(hit);
  f.dragging = false;
  f.eligibleForClick = true;
}

void UiEventSystem::moved(Finger& f, Node* hit) {
  hover(f, hit);
  if (!f.dragging && f.wasDragged && f.dragTarget) {
    f.dragging = true;
    const PointerEvent e = event(f);
    deliver<UiBeginDragHandler>(f.dragTarget.get(), [&](UiBeginDragHandler& h) { h.onBeginDrag(e); });
    // A drag taken by another node (the scroll view around a button) cancels the press.
    if (f.press.get() != f.dragTarget.get()) {
      deliver<UiPointerUpHandler>(f.press.get(), [&](UiPointerUpHandler& h) { h.onPointerUp(e); });
      // With no press left, ended sends neither a second up event nor a click.
      f.press = nullptr;
      f.eligibleForClick = false;
    }
  }
  // The move that starts a drag can deliver onBeginDrag and onDrag in the same frame.
  if (f.dragging && f.delta != glm::vec2(0.0f)) {
    const PointerEvent e = event(f);
    deliver<UiDragHandler>(f.dragTarget.get(), [&](UiDragHandler& h) { h.onDrag(e); });
  }
}

// The order is up, click, drop, end of drag, then exit. A cancelled touch skips click and drop but
// still sends up and end of drag, so handlers can leave their pressed or dragging state.
void UiEventSystem::ended(Finger& f, Node* hit, bool canceled) {
  if (!canceled) hover(f, hit);
  const PointerEvent e = event(f);
  deliver<UiPointerUpHandler>(f.press.get(), [&](UiPointerUpHandler& h) { h.onPointerUp(e); });
  // The release must find the same click node as the press. A drag handled by the pressed node
  // itself does not block the click; the event's wasDragged tells the two apart.
  if (!canceled && f.eligibleForClick && f.press && f.press.get() == handlerNode<UiClickHandler>(hit))
    deliver<UiClickHandler>(f.press.get(), [&](UiClickHandler& h) { h.onUiClick(e); });
  if (f.dragging) {
    if (!canceled) deliverUp<UiDropHandler>(hit, [&](UiDropHandler& h) { h.onDrop(e); });
    deliver<UiEndDragHandler>(f.dragTarget.get(), [&](UiEndDragHandler& h) { h.onEndDrag(e); });
  }
  hover(f, nullptr);
}

void UiEventSystem::setSelected(Node* node) {
  Node* old = selected_.get();
  if (old == node) return;
  // Stored before endEdit, so code run by the ending edit already sees the new selection.
  selected_ = node;
  if (old)
    if (UiTextInput* input = old->get<UiTextInput>()) input->endEdit();
}

// Checked anew at each call: an input that is hidden or made non-interactable stops receiving text
// even while it remains selected.
UiTextInput* UiEventSystem::focusedInput() const {
  Node* n = selected_.get();
  if (!n || !n->activeInHierarchy()) return nullptr;
  UiTextInput* input = n->get<UiTextInput>();
  return input && input->isInteractable() ? input : nullptr;
}

void UiEventSystem::textInput(const std::string& utf8) {
  if (UiTextInput* input = focusedInput()) input->append(utf8);
}

void UiEventSystem::backspace() {
  if (UiTextInput* input = focusedInput()) input->backspace();
}

void UiEventSystem::submit() {
  // Losing the selection is what ends the edit. When the selection is not a focused input, it is
  // left alone.
  if (focusedInput()) setSelected(nullptr);
}

}  // namespace fw
