/*
 * Loads the shipped content into a ContentWorld, then burns its standard fuse under a bare item
 * and reads the result from the fuse component and the event trace.
 */
#include <gtest/gtest.h>

#include "content_world.h"
#include "ignition/fitil.h"

namespace fw::test {
namespace {

TEST(Content, TheShippedDataLoads) {
  ContentWorld game("content");
  ASSERT_TRUE(game.loaded) << game.content.error();
  EXPECT_GE(game.content.sounds().size(), 15u);
  ASSERT_NE(game.content.scenes().findTemplate("Fuse"), nullptr);
}

TEST(Content, TheStandardFuseBurnsAndHisses) {
  ContentWorld game("fuse");
  ASSERT_TRUE(game.loaded) << game.content.error();
  Node& item = game.world.createNode("Item");
  item.add<Pyrotechnics>();
  Node& fuse = game.world.instantiateUnder(*game.content.scenes().findTemplate("Fuse"), &item);
  fuse.setName("Fitil");
  game.steps(1);
  item.get<Pyrotechnics>()->activ = true;
  game.runSeconds(12);
  fitil* f = fuse.get<fitil>();
  EXPECT_TRUE(f->fit_stop);
  // Exactly one hiss and one stop event: a fuse that retriggered them on every frame would fail
  // here.
  EXPECT_EQ(game.trace.of("sound", "clip", "fuse_hiss").size(), 1u);
  EXPECT_EQ(game.trace.of("event", "name", "FitilStop").size(), 1u);
  EXPECT_GE(game.trace.of("emitter_play").size(), 2u);
}

}  // namespace
}  // namespace fw::test
