#include "ads/em_ads.h"

namespace fw {

void EmAds::reflect(TypeBuilder<EmAds>& t) {
  t.base<Component>();
  t.field("AdsCount", &EmAds::AdsCount);
  t.method("ShowAd", &EmAds::ShowAd);
}

void EmAds::ShowAd() {
  ++AdsCount;
  if (AdsCount == 3) {
    ++AdsDue;
    AdsCount = 0;
  }
}

}  // namespace fw
