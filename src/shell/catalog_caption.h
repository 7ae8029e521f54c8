#pragma once
#include <string>

#include "platform/scene/component.h"

namespace fw {

// Words printed on an item's catalog picture when the picture alone cannot say what the item
// is (a battery the user programs looks like any other box). Read by the picture renderer.
class CatalogCaption : public Component {
  FW_COMPONENT(CatalogCaption)
 public:
  std::string text;
};

}  // namespace fw
