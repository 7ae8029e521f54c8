#pragma once
#include <string>

namespace fw {

class World;

// What only the running app holds of the user's doing, for a restart the user did not ask for
// (the page losing its graphics, or the browser discarding it while hidden): the screen in
// view, the items placed in show mode and the constructor's table, name field, battery variant
// and panel. Presets, settings and the consent answer are in the user folder already. The text
// is the page's own, read back by the same build; anything in it that does not fit the scene
// (an item no longer offered) is left out. Show items come back lit from their start: a burning
// item cannot be taken up halfway, and the show the user set up plays again whole.
std::string keepSession(World& world);

// Puts back, in the main scene after its first frame, what keepSession gave. False, with the
// reason logged, when `kept` cannot be read; the scene is then left as it starts.
bool restoreSession(World& world, const std::string& kept);

}  // namespace fw
