#pragma once
#include <string>

namespace fw {

// The capture button's line to the platform, a world service: a tap adds a request that the
// platform fulfils (the desktop writes the frames and sound it keeps; a browser page hands the
// request to its own recorder), and the platform's status line is shown by the button.
struct ClipRequests {
  int pending = 0;
  std::string status;
  bool busy = false;  // a clip is being made: the status stays up until it is done
};

}  // namespace fw
