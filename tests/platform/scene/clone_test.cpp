#include <gtest/gtest.h>

#include "platform/core/euler.h"
#include "probe.h"

namespace fw::test {
namespace {

class CloneTest : public testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    // Template: Item { Probe(target -> Item/Fitil, peer -> Fitil's probe, onPing -> Fitil.Ping) }
    //           └─ Fitil { Probe }
    Node& fitil = world.createTemplateNode("Fitil", &tmpl);
    fitil.setLocalPosition({0, 1, 0});
    fitilProbe = &fitil.add<Probe>();
    fitilProbe->label = "fitil";
    itemProbe = &tmpl.add<Probe>();
    itemProbe->label = "item";
    itemProbe->count = 7;
    itemProbe->target = &fitil;
    itemProbe->peer = fitilProbe;
    itemProbe->onPing.add(fitil, "Probe", "Ping");
    tmpl.setLocalPosition({5, 5, 5});
    tmpl.setTag("Exp");
  }
  World world;
  Node& tmpl = world.createTemplateNode("Item");
  Node& outside = world.createNode("Outside");
  Probe* fitilProbe = nullptr;
  Probe* itemProbe = nullptr;
};

TEST_F(CloneTest, TemplatesAreInert) {
  world.step();
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(tmpl.isTemplate());
  EXPECT_EQ(world.findByName("Item"), nullptr);
}

TEST_F(CloneTest, CloneCopiesFieldsAndRemapsInternalReferences) {
  Node& c = world.instantiate(tmpl, {1, 2, 3}, eulerToQuat({0, 90, 0}));
  Probe* p = c.get<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, itemProbe);
  EXPECT_EQ(p->count, 7);
  EXPECT_EQ(p->label, "item");
  EXPECT_EQ(c.tag(), "Exp");
  Node* cf = c.findChild("Fitil");
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(p->target.get(), cf);
  EXPECT_EQ(p->peer.get(), cf->get<Probe>());
  // Both components of the clone were created, in tree order.
  EXPECT_EQ(journal(), (std::vector<std::string>{"item.create", "fitil.create"}));
  journal().clear();
  p->Raise();
  world.step();
  EXPECT_EQ(journal().front(), "fitil.ping@0");
}

TEST_F(CloneTest, ReferencesOutsideTheTemplateStayShared) {
  itemProbe->target = &outside;
  Node& c = world.instantiateUnder(tmpl, nullptr);
  EXPECT_EQ(c.get<Probe>()->target.get(), &outside);
}

TEST_F(CloneTest, ThreeCloneForms) {
  Node& parent = world.createNode("Parent");
  parent.setPosition({100, 0, 0});
  Node& atPose = world.instantiate(tmpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  Node& atPoseUnder = world.instantiate(tmpl, {1, 2, 3}, glm::quat(1, 0, 0, 0), &parent);
  Node& keepLocal = world.instantiateUnder(tmpl, &parent);
  EXPECT_EQ(atPose.parent(), nullptr);
  EXPECT_NEAR(atPose.position().x, 1.0f, 1e-5f);
  EXPECT_EQ(atPoseUnder.parent(), &parent);
  EXPECT_NEAR(atPoseUnder.position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(atPoseUnder.localPosition().x, -99.0f, 1e-4f);
  EXPECT_EQ(keepLocal.parent(), &parent);
  EXPECT_NEAR(keepLocal.localPosition().x, 5.0f, 1e-5f);
  EXPECT_NEAR(keepLocal.position().x, 105.0f, 1e-4f);
  EXPECT_NEAR(keepLocal.findChild("Fitil")->localPosition().y, 1.0f, 1e-6f);
}

TEST_F(CloneTest, EventOfADestroyedTargetCallsNothing) {
  Node& c = world.instantiateUnder(tmpl, nullptr);
  Probe* p = c.get<Probe>();
  world.destroyImmediate(*c.findChild("Fitil"));
  journal().clear();
  p->Raise();
  EXPECT_TRUE(journal().empty());
}

}  // namespace
}  // namespace fw::test
