// The app runs of these tests never read or fill the user's own cache folder, however the test
// program is started; the cache's own test gives it a folder of its own.
#include <cstdlib>

namespace {

const bool kNoUserCache = [] { return setenv("FW_CACHE_DIR", "off", 1) == 0; }();

}  // namespace
