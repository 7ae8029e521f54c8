/*
 * Shows a one-section consent dialog on the scene's canvas and stores the answer when the user
 * closes it. show() clones the template and wires its buttons; the close button leads to close(),
 * which saves the answer and removes the overlay. A shared `closed` flag joins the returned handle
 * to these listeners.
 */
#include "platform/ads/local_consent.h"

#include "platform/core/log.h"

#include "platform/ads/consent_dialog_view.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_canvas.h"

namespace fw {

std::shared_ptr<LocalConsent> LocalConsent::install(World& world, LocalConsentSettings settings) {
  // Shared ownership is required: show() takes weak_from_this(), and without a shared owner the
  // close and link listeners would do nothing.
  auto consent = std::make_shared<LocalConsent>(world, std::move(settings));
  world.setService<ConsentPackage>(consent);
  world.setService<LocalConsent>(consent);
  return consent;
}

LocalConsent::LocalConsent(World& world, LocalConsentSettings settings)
    : world_(world), settings_(std::move(settings)), store_(settings_.answersFile) {}

ConsentDialogHandle LocalConsent::show(const ConsentDialog& dialog) {
  auto closed = std::make_shared<bool>(false);
  // Each failure sets the flag before returning, so a caller waiting for the dialog to close is
  // not left waiting.
  auto cannot = [&](const std::string& why) {
    logWarning("consent dialog: " + why);
    *closed = true;
    return ConsentDialogHandle(closed);
  };
  if (dialog.sections().size() != 1) return cannot("the dialog has room for exactly one section");
  UiCanvas* canvas = nullptr;
  for (UiCanvas* c : world_.componentsOf<UiCanvas>())
    if (!c->node().isTemplate() && c->node().activeInHierarchy()) {
      canvas = c;
      break;
    }
  if (!canvas) return cannot("no UI canvas in the scene to show it on");
  if (!settings_.dialogTemplate) return cannot("no dialog template");
  Node& overlay = world_.instantiateUnder(*settings_.dialogTemplate, &canvas->node());
  ConsentDialogView* view = overlay.get<ConsentDialogView>();
  // Without a Close button the dialog could never end, so a template lacking one is refused and
  // its clone removed at once.
  if (!view || !view->Toggle || !view->Close) {
    world_.destroyImmediate(overlay);
    return cannot("the dialog template needs a ConsentDialogView with a Toggle and a Close button");
  }
  const ConsentSection& section = dialog.sections().front();
  const std::string url = dialog.privacyPolicyUrl();
  view->present(section, !url.empty());
  Ref<ConsentDialogView> viewRef(view);
  // The listeners hold the package weakly, so a dialog still on screen does not keep it alive.
  std::weak_ptr<LocalConsent> weak = weak_from_this();
  view->Toggle->addListener([viewRef] {
    if (ConsentDialogView* v = viewRef.get()) v->setToggle(!v->toggleOn());
  });
  if (UiButton* link = view->PrivacyLink.get())
    link->addListener([weak, viewRef, url] {
      if (auto self = weak.lock(); self && self->settings_.openLink)
        self->settings_.openLink(url, [viewRef, url] {
          if (ConsentDialogView* v = viewRef.get()) v->showLinkNotOpened(url);
        });
    });
  // The id is copied because the caller's dialog may be gone by the time of the tap. The test of
  // `closed` makes a second tap harmless: the answer is stored once.
  view->Close->addListener([weak, viewRef, id = section.id, closed] {
    auto self = weak.lock();
    ConsentDialogView* v = viewRef.get();
    if (self && v && !*closed) self->close(v->node(), id, v->toggleOn(), closed);
  });
  return ConsentDialogHandle(closed);
}

void LocalConsent::close(Node& overlay, const std::string& id, bool on, const std::shared_ptr<bool>& closed) {
  std::string error;
  // Stored before `closed` is set, so whoever sees the dialog closed already reads the new answer.
  if (!store_.setAnswer(id, on ? ConsentAnswer::Yes : ConsentAnswer::No, &error))
    logWarning("consent answer kept for this run only: " + error);
  world_.destroy(overlay);
  *closed = true;
}

}  // namespace fw
