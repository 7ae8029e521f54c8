#pragma once
// Asking the user for consent, as a consent-dialog package offers it: answers stored by
// identifier, whether the user is where the law asks for consent, and a dialog of toggle
// sections with a privacy-policy link. The package is a World service
// (`world.service<ConsentPackage>()`).
#include <memory>
#include <string>
#include <vector>

namespace fw {

enum class ConsentAnswer { None, No, Yes };  // None: never asked, or never answered

struct ConsentSection {
  std::string id;  // the answer is stored under it
  std::string heading;
  std::string text;
  bool initiallyOn = true;
};

// What a dialog asks; the package decides how it looks.
class ConsentDialog {
 public:
  ConsentDialog& addToggleSection(std::string id, std::string heading, std::string text, bool initiallyOn) {
    sections_.push_back({std::move(id), std::move(heading), std::move(text), initiallyOn});
    return *this;
  }
  ConsentDialog& addPrivacyPolicyLink(std::string url) {
    privacyPolicyUrl_ = std::move(url);
    return *this;
  }
  const std::vector<ConsentSection>& sections() const { return sections_; }
  const std::string& privacyPolicyUrl() const { return privacyPolicyUrl_; }

 private:
  std::vector<ConsentSection> sections_;
  std::string privacyPolicyUrl_;
};

// A dialog on screen. Once it reads closed, the answer of every section is stored: its toggle's
// last position, on as yes, off as no.
class ConsentDialogHandle {
 public:
  ConsentDialogHandle() = default;
  explicit ConsentDialogHandle(std::shared_ptr<const bool> closed) : closed_(std::move(closed)) {}
  bool isClosed() const { return !closed_ || *closed_; }

 private:
  std::shared_ptr<const bool> closed_;
};

class ConsentPackage {
 public:
  virtual ~ConsentPackage() = default;

  virtual ConsentAnswer storedAnswer(const std::string& id) const = 0;
  virtual bool isConsentRegion() const = 0;
  // A dialog that cannot be shown reads closed at once, with the answers unchanged.
  virtual ConsentDialogHandle show(const ConsentDialog& dialog) = 0;
};

}  // namespace fw
