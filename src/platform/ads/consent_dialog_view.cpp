/*
 * Fills the consent dialog with one section and keeps its switch. present() sets the texts and the
 * starting position, and setToggle() then records each change and redraws the track and knob.
 * Parts the template leaves unset are skipped.
 */
#include "platform/ads/consent_dialog_view.h"

#include "platform/scene/node.h"

namespace fw {

void ConsentDialogView::reflect(TypeBuilder<ConsentDialogView>& t) {
  t.base<Component>();
  t.field("Heading", &ConsentDialogView::Heading);
  t.field("Text", &ConsentDialogView::Text);
  t.field("Toggle", &ConsentDialogView::Toggle);
  t.field("ToggleTrack", &ConsentDialogView::ToggleTrack);
  t.field("ToggleKnob", &ConsentDialogView::ToggleKnob);
  t.field("PrivacyLink", &ConsentDialogView::PrivacyLink);
  t.field("PrivacyLinkLabel", &ConsentDialogView::PrivacyLinkLabel);
  t.field("LinkNotOpenedFontSize", &ConsentDialogView::LinkNotOpenedFontSize);
  t.field("Close", &ConsentDialogView::Close);
  t.field("TrackOnColor", &ConsentDialogView::TrackOnColor);
  t.field("TrackOffColor", &ConsentDialogView::TrackOffColor);
  t.field("KnobTravel", &ConsentDialogView::KnobTravel);
}

void ConsentDialogView::present(const ConsentSection& section, bool showPrivacyLink) {
  if (UiText* h = Heading.get()) h->text = section.heading;
  if (UiText* t = Text.get()) t->text = section.text;
  if (UiButton* link = PrivacyLink.get()) link->node().setActive(showPrivacyLink);
  setToggle(section.initiallyOn);
}

void ConsentDialogView::setToggle(bool on) {
  // Kept apart from the drawing, so toggleOn() answers correctly even when the template has no
  // track or knob.
  on_ = on;
  if (UiImage* track = ToggleTrack.get()) track->color = on ? TrackOnColor : TrackOffColor;
  // The offset is mirrored about the centre: a KnobTravel of 50 puts the knob at x = 50 for on and
  // -50 for off.
  if (UiRect* knob = ToggleKnob.get()) knob->anchoredPosition.x = on ? KnobTravel : -KnobTravel;
}

void ConsentDialogView::showLinkNotOpened(const std::string& url) {
  UiText* label = PrivacyLinkLabel.get();
  if (!label) return;
  // The address without its scheme: shorter to read and to type.
  const size_t scheme = url.find("://");
  // The 3 skips "://" itself: in an https address it is found at 5, so the caption starts at 8.
  label->text = "No browser opened. Visit\n" + (scheme == std::string::npos ? url : url.substr(scheme + 3));
  label->fontSize = LinkNotOpenedFontSize;
}

}  // namespace fw
