/*
 * Fills the overlay's widgets from a card and holds the close button back for a while. Each call
 * of present restarts the shown time, which update then counts up until the button may appear.
 */
#include "platform/ads/house_ad_view.h"

#include "platform/scene/node.h"

namespace fw {

void HouseAdView::reflect(TypeBuilder<HouseAdView>& t) {
  t.base<Component>();
  t.field("Backdrop", &HouseAdView::Backdrop);
  t.field("Panel", &HouseAdView::Panel);
  t.field("Picture", &HouseAdView::Picture);
  t.field("Headline", &HouseAdView::Headline);
  t.field("Body", &HouseAdView::Body);
  t.field("Close", &HouseAdView::Close);
  t.field("CloseDelay", &HouseAdView::CloseDelay);
}

void HouseAdView::present(const HouseCard& card) {
  if (UiImage* b = Backdrop.get()) b->color = card.background;
  if (UiImage* p = Panel.get()) p->color = card.panel;
  if (UiImage* p = Picture.get()) {
    // A card without a picture also clears the one left by an earlier card.
    p->picture = card.picture.empty() ? nullptr : std::make_shared<fw::Picture>(fw::Picture{card.picture, card.picture});
    p->node().setActive(!card.picture.empty());
  }
  if (UiText* h = Headline.get()) {
    h->text = card.headline;
    h->color = card.headlineColor;
  }
  if (UiText* b = Body.get()) {
    b->text = card.text;
    b->color = card.textColor;
  }
  if (UiButton* c = Close.get()) c->node().setActive(CloseDelay <= 0.0f);
  shownFor_ = 0.0f;
}

void HouseAdView::update() {
  // With a CloseDelay of 1.5 and steps of 0.5, the third update shows the button.
  shownFor_ += unscaledDt();
  if (UiButton* c = Close.get(); c && shownFor_ >= CloseDelay) c->node().setActive(true);
}

}  // namespace fw
