#include <gtest/gtest.h>

#include "content_world.h"

namespace fw::test {
namespace {

TEST(GroundCatalog, Placeholder) {}

}  // namespace
}  // namespace fw::test
