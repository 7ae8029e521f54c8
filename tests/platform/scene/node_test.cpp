/*
 * Checks scene nodes: look-ups, poses, activity and reparenting. Each test starts with a new world
 * holding a chain of three nodes, and some add separate nodes beside it. World matrices and
 * activity are kept between reads, so two tests read them, change something and compare the kept
 * answer with one worked out from local state up the parent chain. Expected poses are small cases
 * that can be followed by hand, mostly with turns of 90 degrees about Y, which take +Z to +X and
 * +X to -Z.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/euler.h"
#include "platform/scene/world.h"

namespace fw {
namespace {

void expectPositionNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

// Members are initialised in the order declared, so the world must stand before the nodes made
// from it, and each parent before its child.
class NodeTest : public testing::Test {
 protected:
  World world;
  Node& root = world.createNode("Item");
  Node& fuse = world.createNode("Fitil", &root);
  Node& mesh = world.createNode("FIT", &fuse);
};

TEST_F(NodeTest, LooksUpByIndexNamePathAndScene) {
  EXPECT_EQ(root.child(0), &fuse);
  // An index past the last child gives null.
  EXPECT_EQ(root.child(5), nullptr);
  EXPECT_EQ(root.findChild("Fitil"), &fuse);
  EXPECT_EQ(root.find("Fitil/FIT"), &mesh);
  EXPECT_EQ(root.find("Fitil/Nope"), nullptr);
  EXPECT_EQ(mesh.find(".."), &fuse);
  EXPECT_EQ(world.findPath("Item/Fitil/FIT"), &mesh);
  EXPECT_EQ(mesh.path(), "Item/Fitil/FIT");
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_EQ(mesh.parent(), &fuse);
}

TEST_F(NodeTest, SceneWideLookUpsSkipInactiveNodes) {
  mesh.setTag("Exp");
  Node& other = world.createNode("Other");
  other.setTag("Exp");
  EXPECT_EQ(world.findByName("FIT"), &mesh);
  EXPECT_EQ(world.findAllByTag("Exp").size(), 2u);
  // Switching off the middle node hides the leaf from the search, though the leaf's own flag stays
  // set.
  fuse.setActive(false);
  EXPECT_EQ(world.findByName("FIT"), nullptr);
  EXPECT_FALSE(mesh.activeInHierarchy());
  EXPECT_TRUE(mesh.activeSelf());
  ASSERT_EQ(world.findAllByTag("Exp").size(), 1u);
  EXPECT_EQ(world.findAllByTag("Exp")[0], &other);
}

TEST_F(NodeTest, WorldAndLocalPosesStayConsistent) {
  root.setPosition({0, 10, 0});
  root.setEulerAngles({0, 90, 0});
  root.setLocalScale({2, 2, 2});
  fuse.setLocalPosition({0, 0, 1});
  // Parent turned 90 degrees about Y maps local +Z to world +X, scaled by 2.
  expectPositionNear(fuse.position(), {2, 10, 0});
  fuse.setPosition({0, 10, 4});
  // The way back from world to local: less the root's position it is (0, 0, 4), undoing the turn
  // makes it (-4, 0, 0), and dividing by the scale of 2 gives (-2, 0, 0).
  expectPositionNear(fuse.localPosition(), {-2, 0, 0});
  fuse.setEulerAngles({30, 0, 0});
  expectPositionNear(fuse.eulerAngles(), {30, 0, 0});
  // The parent's yaw of 90 has to be taken off, which leaves a yaw of -90, reported as 270.
  expectPositionNear(fuse.localEulerAngles(), {30, 270, 0});
}

TEST_F(NodeTest, KeptWorldMatricesFollowEveryPoseChange) {
  // Each step changes a pose somewhere in or around the chain, after the matrices were read;
  // the kept matrix must equal one worked out afresh from the local poses.
  Node& other = world.createNode("Other");
  // Walks from the node up to the top and puts each parent's matrix on the left, using local
  // matrices only, so a stale kept world matrix cannot leak into the expected value.
  auto fresh = [&](const Node& n) {
    glm::mat4 m(1.0f);
    for (const Node* p = &n; p; p = p->parent()) m = p->localMatrix() * m;
    return m;
  };
  // The steps run in this order and build on one another: the last one needs the middle node to be
  // under the other node. A new step changes the starting state of those after it.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"root moved", [&] { root.setLocalPosition({1, 2, 3}); }},
      {"middle turned", [&] { fuse.setLocalEulerAngles({0, 90, 0}); }},
      {"root scaled", [&] { root.setLocalScale({2, 2, 2}); }},
      {"leaf moved in world", [&] { mesh.setPosition({5, 0, 0}); }},
      {"root turned about a world axis", [&] { root.rotateWorld({30, 0, 0}); }},
      {"middle turned in its frame", [&] { fuse.rotateSelf({0, 0, 45}); }},
      {"another node moved", [&] { other.setLocalPosition({9, 9, 9}); }},
      {"middle moved under another node", [&] { fuse.setParent(&other, false); }},
      {"that node moved", [&] { other.setLocalPosition({-4, 0, 1}); }},
      {"middle back under the root", [&] { fuse.setParent(&root); }},
  };
  // Only a matrix that has been read can go stale. The leaf is read before each change, and the
  // comparison reads all four nodes, which prepares them for the next step.
  for (const auto& [what, change] : changes) {
    (void)mesh.worldMatrix();
    change();
    for (const Node* n : {&root, &fuse, &mesh, &other}) {
      const glm::mat4 kept = n->worldMatrix(), want = fresh(*n);
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(kept[c][r], want[c][r], 1e-4f) << what << ", " << n->name();
    }
  }
}

TEST_F(NodeTest, MatricesAreGlmsToTheBit) {
  // Recorded runs depend on every bit of the emitters' world matrices: the node's own sums must
  // be glm's, signed zeros included.
  struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
  };
  // In turn: identity, signed zeros with a negated identity rotation, very large and very small
  // numbers, a quaternion that is not normalised, and a mirroring scale. Quaternions are written w
  // first. Used for both root and middle, they give 25 combinations.
  const Pose poses[] = {
      {{0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}},
      {{-0.0f, 0.0f, -0.0f}, {-1, 0, 0, 0}, {-0.0f, 1, -1}},
      {{1e7f, -3.25f, 1e-30f}, glm::normalize(glm::quat(0.3f, -0.5f, 0.7f, 0.1f)), {0.001f, 250, 3}},
      {{0.1f, 0.2f, 0.3f}, glm::quat(0.9f, 0.1f, -0.2f, 0.3f), {2, 2, 2}},  // not of unit length
      {{-4, 5, -6}, glm::quat(glm::radians(glm::vec3(30, 270, -45))), {1, -1, 0.5f}},
  };
  auto glmLocal = [](const Node& n) {
    return glm::scale(glm::translate(glm::mat4(1.0f), n.localPosition()) * glm::mat4_cast(n.localRotation()),
                      n.localScale());
  };
  // Comparing with == would take -0.0 and 0.0 as equal; comparing bytes tells them apart.
  auto sameBits = [](const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (const Pose& top : poses)
    for (const Pose& middle : poses) {
      root.setLocalPosition(top.position), root.setLocalRotation(top.rotation), root.setLocalScale(top.scale);
      fuse.setLocalPosition(middle.position), fuse.setLocalRotation(middle.rotation), fuse.setLocalScale(middle.scale);
      EXPECT_TRUE(sameBits(fuse.localMatrix(), glmLocal(fuse)));
      EXPECT_TRUE(sameBits(fuse.worldMatrix(), glmLocal(root) * glmLocal(fuse)));
      // The grouping matters, since float products round differently when regrouped. C++ evaluates
      // this as (root * middle) * leaf, so worldMatrix must multiply the parent's world matrix by
      // the local one to match each bit.
      EXPECT_TRUE(sameBits(mesh.worldMatrix(), glmLocal(root) * glmLocal(fuse) * glmLocal(mesh)));
    }
}

TEST_F(NodeTest, KeptActivityFollowsEveryChange) {
  // Each step changes an active flag or a parent somewhere after every node's activity was
  // read; the kept answer must equal one worked out afresh from the flags up the chain.
  Node& other = world.createNode("Other");
  Node& stored = world.createTemplateNode("Stored");
  Node& storedChild = world.createTemplateNode("Child", &stored);
  stored.setActive(false);
  // Set by one of the steps below and captured by reference, so the step that switches the copy on
  // must stay after the one that makes it.
  Node* copy = nullptr;
  auto fresh = [](const Node& n) {
    for (const Node* p = &n; p; p = p->parent())
      if (!p->activeSelf()) return false;
    return true;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"middle off", [&] { fuse.setActive(false); }},
      {"middle off again", [&] { fuse.setActive(false); }},
      {"root off", [&] { root.setActive(false); }},
      {"middle on under a root that is off", [&] { fuse.setActive(true); }},
      {"root on", [&] { root.setActive(true); }},
      {"another node off", [&] { other.setActive(false); }},
      {"middle moved under it", [&] { fuse.setParent(&other, false); }},
      {"leaf moved to the top", [&] { mesh.setParent(nullptr); }},
      {"leaf moved under the middle", [&] { mesh.setParent(&fuse); }},
      {"that node on", [&] { other.setActive(true); }},
      {"a stored node that is off copied under the leaf", [&] { copy = &world.instantiateUnder(stored, &mesh); }},
      {"the copy on", [&] { copy->setActive(true); }},
      {"the stored node on", [&] { stored.setActive(true); }},
  };
  for (const auto& [what, change] : changes) {
    // The copy and its child join the list once they exist. Reading every node before the change
    // gives each a kept answer that could go stale.
    std::vector<const Node*> nodes = {&root, &fuse, &mesh, &other, &stored, &storedChild};
    if (copy) nodes.push_back(copy), nodes.push_back(copy->child(0));
    for (const Node* n : nodes) (void)n->activeInHierarchy();
    change();
    // Listed again because the change may just have made the copy, which is then checked on its
    // first read.
    if (copy) nodes = {&root, &fuse, &mesh, &other, &stored, &storedChild, copy, copy->child(0)};
    for (const Node* n : nodes) EXPECT_EQ(n->activeInHierarchy(), fresh(*n)) << what << ", " << n->name();
  }
}

TEST_F(NodeTest, ReparentingKeepsWorldOrLocalPose) {
  fuse.setLocalPosition({1, 2, 3});
  root.setPosition({10, 0, 0});
  const glm::vec3 world0 = fuse.position();
  // Keeping the world pose: the node stays at (10, 0, 0) + (1, 2, 3) = (11, 2, 3).
  fuse.setParent(nullptr, true);
  expectPositionNear(fuse.position(), world0);
  EXPECT_EQ(fuse.parent(), nullptr);
  fuse.setParent(&root, false);
  // Without a parent the local position had become (11, 2, 3), and passing false keeps that local
  // value under the root.
  expectPositionNear(fuse.localPosition(), world0);
  EXPECT_EQ(root.child(0), &fuse);
}

TEST_F(NodeTest, RotationsInOwnFrameAndAboutWorldAxes) {
  root.setEulerAngles({0, 90, 0});
  // Own frame: pitch about the node's own X, which is world -Z after the yaw.
  Node& a = world.createNode("a");
  a.setEulerAngles({0, 90, 0});
  a.rotateSelf({10, 0, 0});
  expectPositionNear(a.eulerAngles(), {10, 90, 0});
  // World axes: the same Euler step applied on the left tilts about world X instead.
  Node& b = world.createNode("b");
  b.setEulerAngles({0, 90, 0});
  b.rotateWorld({10, 0, 0});
  // After the yaw the node faces world +X, and a tilt about that same axis leaves the direction at
  // (1, 0, 0). A step in the node's own frame would have tipped it out of the horizontal.
  expectPositionNear(b.forward(), eulerToQuat({10, 0, 0}) * glm::vec3(1, 0, 0));
}

TEST_F(NodeTest, RotateAroundMovesAndTurns) {
  Node& n = world.createNode("n");
  n.setPosition({1, 0, 0});
  n.rotateAround({0, 0, 0}, {0, 1, 0}, 90.0f);
  // The quarter turn takes +X to -Z, and the node's own heading turns by the same 90 degrees.
  expectPositionNear(n.position(), {0, 0, -1});
  expectPositionNear(n.eulerAngles(), {0, 90, 0});
}

TEST_F(NodeTest, TranslateSelfFollowsRotationNotScale) {
  Node& n = world.createNode("n");
  n.setEulerAngles({0, 90, 0});
  n.setLocalScale({5, 5, 5});
  n.translateSelf({0, 0, 2});
  // The step of 2 along own +Z becomes world +X; had the scale counted, x would be 10.
  expectPositionNear(n.position(), {2, 0, 0});
}

}  // namespace
}  // namespace fw
