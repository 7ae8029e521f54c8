#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/consent.h"
#include "platform/ads/consent_store.h"
#include "platform/scene/node.h"

namespace fw {

class World;

struct LocalConsentSettings {
  std::filesystem::path answersFile;  // in the per-user data folder
  bool consentRegion = true;          // from the region rule, decided once at start-up
  Ref<Node> dialogTemplate;           // a ConsentDialogView on its root
  // Opens the privacy policy; `cannot` is told, now or later, when it could not be opened.
  std::function<void(const std::string& url, std::function<void()> cannot)> openLink;
};

// The consent package that ships: answers in a file of the per-user data folder, and the
// dialog as a clone of its UI template placed last under the scene's canvas.
class LocalConsent : public ConsentPackage, public std::enable_shared_from_this<LocalConsent> {
 public:
  // Makes the package and registers it as the world's ConsentPackage.
  static std::shared_ptr<LocalConsent> install(World& world, LocalConsentSettings settings);

  LocalConsent(World& world, LocalConsentSettings settings);

  ConsentAnswer storedAnswer(const std::string& id) const override { return store_.answer(id); }
  bool isConsentRegion() const override { return settings_.consentRegion; }
  // Shows dialogs of one section, the one the template has room for.
  ConsentDialogHandle show(const ConsentDialog& dialog) override;

 private:
  void close(Node& overlay, const std::string& id, bool on, const std::shared_ptr<bool>& closed);

  World& world_;
  LocalConsentSettings settings_;
  ConsentStore store_;
};

}  // namespace fw
