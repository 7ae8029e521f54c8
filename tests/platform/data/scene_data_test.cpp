/*
 * Loads scene-data JSON from strings, files and folders, and checks the nodes it builds and the
 * faults it reports. One fixture holds a world, a registry with two component types and an asset
 * library with one kind, and builds a SceneData over them. Loading text defines templates, which
 * tests look up through SceneData; a scene enters the world only when it is loaded by number.
 * Cases that must be refused mostly get their own World and SceneData but share the fixture's
 * types and assets. Faults are matched as parts of the error text, so wording around the expected
 * part may change freely.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/data/scene_data.h"
#include "platform/scene/world.h"
#include "probe.h"
#include "temp_folder.h"

namespace fw::test {
namespace {

struct Clip {
  std::string name;
};

class SceneDataTest : public testing::Test {
 protected:
  // The body runs after `data` has been built, so SceneData has to look types and asset kinds up
  // when it loads; it cannot take a copy of the registry at construction.
  SceneDataTest() {
    types.add<Probe>();
    types.add<Quiet>();
    // A loader reports failure by returning null and filling `why`; the library then throws a
    // DataError that ends with that reason.
    assets.registerKind("clip", [](const std::string& name, std::string& why) -> std::shared_ptr<const void> {
      if (name == "missing") {
        why = "no recipe";
        return nullptr;
      }
      return std::make_shared<Clip>(Clip{name});
    });
  }
  World world;
  TypeRegistry types;
  AssetLibrary assets;
  // Declared last because members are built in order: the world, the types and the assets must
  // exist before they are handed to SceneData, and they outlive it on destruction.
  SceneData data{world, types, assets};
};

// Node paths in a template start at the template's root, not at the node that carries the
// component: the probe on Fitil names its own node "Fitil", and Rocket's probe reaches the
// grandchild as "Fitil/FIT". Fitil also repeats the child FIT that it already gets from Fuse,
// which tests merging by name.
constexpr const char* kItems = R"({
  // Comments are allowed in scene data.
  "templates": [
    {"name": "Fuse", "components": [{"type": "Probe", "label": "fuse"}],
     "children": [{"name": "FIT", "scale": [1, 2, 1]}]},
    {"name": "Rocket", "tag": "Untagged", "position": [0, 0.5, 0],
     "components": [{"type": "Probe", "label": "rocket", "count": 3, "target": {"node": "Fitil/FIT"},
                     "peer": {"node": "Fitil"}}],
     "children": [
       {"name": "Fitil", "use": "Fuse", "rotation": [0, 0, 10],
        "components": [{"type": "Probe", "onPing": [{"node": "Fitil", "component": "Probe", "method": "Ping"}]}],
        "children": [{"name": "FIT", "scale": [1, 3, 1]}]},
       {"name": "Spark", "tag": "Exp", "active": false, "components": [{"type": "Quiet", "enabled": false}]}
     ]}
  ]
})";

TEST_F(SceneDataTest, BuildsTemplatesWithReferencesAndUse) {
  ASSERT_TRUE(data.loadText(kItems, "items.json")) << data.error();
  Node* rocket = data.findTemplate("Rocket");
  ASSERT_NE(rocket, nullptr);
  EXPECT_TRUE(rocket->isTemplate());
  Probe* p = rocket->get<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->target.get(), rocket->find("Fitil/FIT"));
  Node* fitil = rocket->findChild("Fitil");
  ASSERT_NE(fitil, nullptr);
  // "use" copied the fuse: its probe keeps its label and gets the extra field.
  EXPECT_EQ(fitil->get<Probe>()->label, "fuse");
  // `peer` points at a component while the data names only a node, so the reference resolves to
  // the Probe on that node.
  EXPECT_EQ(p->peer.get(), fitil->get<Probe>());
  // Fuse brings a FIT with y scale 2 and Fitil lists a FIT with y scale 3. One child with scale 3
  // means the listed one was merged into the copy; a second child would mean it was added beside
  // it.
  EXPECT_EQ(fitil->childCount(), 1u);
  EXPECT_FLOAT_EQ(fitil->find("FIT")->localScale().y, 3.0f);
  EXPECT_NEAR(fitil->localEulerAngles().z, 10.0f, 1e-3f);
  Node* spark = rocket->findChild("Spark");
  EXPECT_FALSE(spark->activeSelf());
  EXPECT_FALSE(spark->get<Quiet>()->enabled());
  EXPECT_EQ(spark->tag(), "Exp");

  // A clone's event calls the clone's own fuse.
  journal().clear();
  // The journal is cleared first so that its last entry can only come from what the clone does.
  Node& clone = world.instantiateUnder(*rocket, nullptr);
  clone.findChild("Fitil")->get<Probe>()->Raise();
  EXPECT_EQ(journal().back(), "fuse.ping@0");
  // References inside the cloned tree are redirected to the clone's nodes; a plain copy of the
  // pointer would still lead into the template.
  EXPECT_EQ(clone.get<Probe>()->target.get(), clone.find("Fitil/FIT"));
}

TEST_F(SceneDataTest, ScenesAreClonedAsOneGroup) {
  // Menu refers to a node under another top-level node, which works only if all the nodes are made
  // together and paths start at the scene's top, above Menu.
  const char* scene = R"({"scene": 1, "nodes": [
    {"name": "Menu", "components": [{"type": "Probe", "label": "menu", "target": {"node": "Canvas/Panel"}}]},
    {"name": "Canvas", "children": [{"name": "Panel"}]}]})";
  ASSERT_TRUE(data.loadText(scene, "main.json")) << data.error();
  ASSERT_TRUE(data.loadScene(1));
  Node* menu = world.findPath("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->get<Probe>()->target.get(), world.findPath("Canvas/Panel"));
  EXPECT_FALSE(menu->isTemplate());
  ASSERT_TRUE(data.loadScene(1));  // reloading replaces the scene
  // The roots are Menu and Canvas. Four would mean the first load was kept, and one would mean the
  // nodes were left under a common parent.
  EXPECT_EQ(world.roots().size(), 2u);
  EXPECT_FALSE(data.loadScene(7));
}

TEST_F(SceneDataTest, FaultsNameTheFileTheLocationAndTheProblem) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Text that does not parse is located by line and column, and anything later by its path in the
  // document, with list positions counted from 0. The first text has 15 characters, so its fault
  // is at column 16, just past the end. Some expected strings stop early on purpose, such as the
  // field list after "count", so that adding a field to Probe does not break the case.
  const Case cases[] = {
      {"{\"templates\": [", "bad.json: line 1, column 16: not valid JSON"},
      {"[1]", "bad.json: /: expected an object"},
      {R"({"templates": {}})", "bad.json: /templates: expected an array"},
      {R"({"templates": [{"id": "x"}]})", "bad.json: /templates/0: a node needs a \"name\""},
      {R"({"templates": [{"name": "a", "components": [{"type": "Nope"}]}]})",
       "/templates/0/components/0/type: unknown component type 'Nope'"},
      {R"({"templates": [{"name": "a", "components": [{"type": "Probe", "count": "three"}]}]})",
       "/templates/0/components/0/count: expected an integer"},
      {R"({"templates": [{"name": "a", "components": [{"type": "Probe", "cuont": 1}]}]})",
       "/templates/0/components/0/cuont: unknown field of Probe (fields: label, count"},
      {R"({"templates": [{"name": "a", "components": [{"type": "Probe", "target": {"node": "Nope"}}]}]})",
       "/templates/0/components/0/target: no node 'Nope' in 'a'"},
      {R"({"templates": [{"name": "a", "children": [{"name": "b", "use": "zzz"}]}]})",
       "/templates/0/children/0/use: no template 'zzz'"},
      {R"({"templates": [{"name": "a", "children": [{"name": "b", "use": "a"}]}]})", "uses itself"},
      {R"({"templates": [{"name": "a"}, {"name": "a"}]})", "/templates/1: template id 'a' is already defined"},
      {R"({"templates": [{"name": "a", "components": [{"type": "Probe",
          "onPing": [{"node": ".", "component": "Probe", "method": "Fly"}]}]}]})",
       "Probe has no method 'Fly'"},
      {R"({"templates": [{"name": "a", "components": [{"type": "Probe",
          "onPing": [{"node": ".", "component": "Quiet", "method": "Ping"}]}]}]})",
       "node 'a' has no Quiet component"},
      {R"({"templates": [{"name": "a", "position": [1, 2]}]})", "/templates/0/position: expected an array of 3"},
      {R"({"scene": 0, "nodes": [{"name": "a", "components": [{"type": "Probe", "peer": {"node": "."}}]}]})",
       "/nodes/0/components/0/peer: node 'scene 0' has no Probe component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Nearly every case defines a template called "a", so a SceneData shared between cases would
    // report a duplicate id in place of the fault under test.
    World w;
    SceneData d(w, types, assets);
    EXPECT_FALSE(d.loadText(c.text, "bad.json"));
    EXPECT_NE(d.error().find(c.expected), std::string::npos) << d.error();
  }
}

// Files nested far past any real data are refused before anything walks them, so a hostile file
// cannot exhaust the stack; data nested as deep as real files still loads.
TEST_F(SceneDataTest, DeeplyNestedFilesAreRefusedWithTheirName) {
  // Each level opens an object and an array, so depth 40 nests 80 brackets inside the outer two,
  // and depth 20,000 nests 40,002. Both ends are closed, which leaves depth as the only fault.
  auto childrenDeep = [](int depth) {
    std::string text = R"({"templates": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
  };
  // The million arrays stand where a label's string belongs. The error must speak of the depth,
  // not of the wrong type, so the check has to come before fields are read.
  const std::string arraysDeep = R"({"templates": [{"name": "a", "components": [{"type": "Probe", "label": )" +
                                 std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}]}]}";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case refused[] = {{"children", childrenDeep(20'000)}, {"arrays", arraysDeep}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    World w;
    SceneData d(w, types, assets);
    EXPECT_FALSE(d.loadText(c.text, "deep.json"));
    EXPECT_NE(d.error().find("deep.json: line 1, column "), std::string::npos) << d.error();
    EXPECT_NE(d.error().find("nested deeper than"), std::string::npos) << d.error();
  }
  // Brackets inside strings and comments do not count.
  const std::string quoted = "{\"templates\": [{\"name\": \"" + std::string(5000, '[') + "\"}]} // " +
                             std::string(5000, '{');
  EXPECT_TRUE(data.loadText(quoted, "quoted.json")) << data.error();
  // All 40 nested nodes are called "n" and still load, so only names at the top of the template
  // list have to be unique.
  EXPECT_TRUE(data.loadText(childrenDeep(40), "ok.json")) << data.error();
}

// A template made from another that refers back to it has nothing to point at while it is being
// made; the fault names both.
TEST_F(SceneDataTest, ReferenceCycleBetweenTemplatesNamesBoth) {
  // `use` needs the finished template, so making Shell first makes Star, whose target leads back
  // to the unfinished Shell. In the second text the way goes through a child and through Mid, yet
  // the fault still names the two ends of the reference, Star and Shell.
  const char* cases[] = {
      R"({"templates": [{"name": "Shell", "use": "Star"},
                        {"name": "Star", "components": [{"type": "Probe", "target": {"template": "Shell"}}]}]})",
      R"({"templates": [{"name": "Shell", "children": [{"name": "Inner", "use": "Mid"}]},
                        {"name": "Mid", "use": "Star"},
                        {"name": "Star", "components": [{"type": "Probe", "target": {"template": "Shell"}}]}]})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    World w;
    SceneData d(w, types, assets);
    EXPECT_FALSE(d.loadText(text, "cycle.json"));
    EXPECT_NE(d.error().find("cycle.json: "), std::string::npos) << d.error();
    EXPECT_NE(d.error().find("reference cycle between 'Star' and 'Shell'"), std::string::npos) << d.error();
  }
  // References to a template that is merely being filled, or to itself, are fine.
  ASSERT_TRUE(data.loadText(R"({"templates": [
      {"name": "Shell", "components": [{"type": "Probe", "target": {"template": "Star"}}]},
      {"name": "Star", "components": [{"type": "Probe", "target": {"template": "Shell"}, "peer": {"node": "."}}]},
      {"name": "Self", "components": [{"type": "Probe", "target": {"template": "Self"}}]}]})",
                            "fine.json"))
      << data.error();
  // Comparing with findTemplate shows that a template reference leads to the template itself and
  // not to a copy of it.
  EXPECT_EQ(data.findTemplate("Shell")->get<Probe>()->target.get(), data.findTemplate("Star"));
  EXPECT_EQ(data.findTemplate("Star")->get<Probe>()->target.get(), data.findTemplate("Shell"));
  EXPECT_EQ(data.findTemplate("Self")->get<Probe>()->target.get(), data.findTemplate("Self"));
}

// A folder of data files on disk: what cannot be read is named, folders of other readers are
// left to them.
class SceneDataFolderTest : public SceneDataTest {
 protected:
  // Leftovers of an earlier run are removed first. A uses B although a.json sorts before b.json,
  // so the folder loads only if templates are resolved across files and not in file order.
  SceneDataFolderTest() {
    dir = fw::test::tempPath("scene_data");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "items");
    write("items/a.json", R"({"templates": [{"name": "A", "use": "B"}]})");
    write("items/b.json", R"({"templates": [{"name": "B"}]})");
  }
  // Access is given back before the removal, because a folder without read permission cannot be
  // emptied. The error-code overloads report failure without throwing, which a destructor must not
  // do.
  ~SceneDataFolderTest() override {
    std::error_code ec;
    std::filesystem::permissions(dir / "items", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before
  // any load reads it.
  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << text;
  }
  std::filesystem::path dir;
};

TEST_F(SceneDataFolderTest, OtherReadersFoldersAreLeftToThem) {
  // Neither file is valid JSON, so the load succeeds only if the listed folders are never parsed;
  // the call without the list shows that they would otherwise fail it.
  write("ads/card.json", "{\"headline\": ");
  write("config/ads.json", "{{{");
  EXPECT_FALSE(SceneData(world, types, assets).loadDirectory(dir));
  ASSERT_TRUE(data.loadDirectory(dir, {"ads", "config"})) << data.error();
  EXPECT_NE(data.findTemplate("A"), nullptr);
}

TEST_F(SceneDataFolderTest, UnreadableFolderOrFileIsNamed) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser from reading";
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::filesystem::perms keep;
  };
  // Write permission alone stops a folder from being listed or entered and a file from being read.
  // That is why loadFile on b.json fails in both cases, though only the second changes the file
  // itself.
  const Case cases[] = {{"folder", dir / "items", std::filesystem::perms::owner_write},
                        {"file", dir / "items" / "b.json", std::filesystem::perms::owner_write}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::permissions(c.path, c.keep);
    World w;
    SceneData d(w, types, assets);
    EXPECT_FALSE(d.loadDirectory(dir));
    EXPECT_NE(d.error().find(c.path.string() + ": cannot be read"), std::string::npos) << d.error();
    EXPECT_FALSE(d.loadFile(dir / "items" / "b.json"));
    // The next case must reach b.json through the folder, so access comes back before the loop
    // goes on. The checks above are EXPECTs, which continue after a failure and so still get here.
    std::filesystem::permissions(c.path, std::filesystem::perms::owner_all);
  }
}

TEST_F(SceneDataTest, MissingFolderAndFilesAreReported) {
  EXPECT_FALSE(data.loadDirectory("/nonexistent/data"));
  EXPECT_NE(data.error().find("no such data folder"), std::string::npos);
  EXPECT_FALSE(data.loadFile("/nonexistent/x.json"));
  EXPECT_NE(data.error().find("cannot be read"), std::string::npos);
}

TEST_F(SceneDataTest, AssetsResolveOnceAndReportMissingNames) {
  auto a = assets.get("clip", "bang");
  // The loader makes a new Clip on every call, so equal pointers mean it ran once and the library
  // kept the result.
  EXPECT_EQ(a, assets.get("clip", "bang"));
  try {
    assets.get("clip", "missing");
    // Reached only if the call above did not throw.
    FAIL();
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "no clip named 'missing': no recipe");
  }
  // A kind that was never registered raises the same error type as a missing name.
  EXPECT_THROW(assets.get("sprite", "x"), DataError);
}

}  // namespace
}  // namespace fw::test
