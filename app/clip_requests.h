#pragma once
#include <string>

namespace fw {

// The capture button's line to the platform, a world service: a tap adds a request that the
// platform fulfils (the desktop writes the frames and sound it keeps; a browser page hands the
// request to its own recorder), and the platform's status line is shown by the button.
struct ClipRequests {
  int pending = 0;
  std::string status;
  // Running time, not slowed or paused, at which the status last changed: a button shown later
  // (on another screen) or while the scene is paused still knows how old the line is.
  double statusSince = 0.0;
  bool busy = false;  // a clip is being made: the status stays up until it is done
};

}  // namespace fw
