// Places a catalog item as the menu does, taps it, runs the world headless with a fixed frame
// time and renders frames at chosen moments after the tap, plus a contact sheet of them all.
//   aerial_preview --item ID [--at T1,T2,...] [--view near|zoomed|far|sky] [--size WxH] [--seed N]
//                  [--count N] [--out DIR]
// "zoomed" is the near view zoomed out to the item's farthest offset, where auto-zoom takes it.
// --count N places N copies on the show-mode cells (a 3 x 3 grid) and lights them at once.
// Prints, per frame, the live particle count and the lights, so budgets can be checked too.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "app/content.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/scene_drawing.h"
#include "platform/graphics/screen.h"
#include "platform/render/contact_sheet.h"
#include "platform/render/graphics_context.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/scene/world.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace {

struct Options {
  std::string item;
  std::vector<double> at{0.0, 5.0, 8.0, 10.0, 12.0, 15.0};
  std::string view = "far";
  int width = 720, height = 1280;
  uint64_t seed = 7;
  int count = 1;
  std::string out = "preview";
};

[[noreturn]] void usage(const std::string& why) {
  std::fprintf(stderr,
               "aerial_preview: %s\nusage: aerial_preview --item ID [--at T1,T2,...] [--view near|zoomed|far|sky] "
               "[--size WxH] [--seed N] [--count N] [--out DIR]\n",
               why.c_str());
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(a + " needs a value");
      return argv[++i];
    };
    if (a == "--item") {
      o.item = value();
    } else if (a == "--at") {
      o.at.clear();
      std::stringstream ss(value());
      for (std::string t; std::getline(ss, t, ',');) o.at.push_back(std::atof(t.c_str()));
    } else if (a == "--view") {
      o.view = value();
      if (o.view != "near" && o.view != "zoomed" && o.view != "far" && o.view != "sky")
        usage("--view is near, zoomed, far or sky");
    } else if (a == "--size") {
      if (std::sscanf(value().c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 16 || o.height < 16)
        usage("--size wants WxH, for example 720x1280");
    } else if (a == "--seed") {
      o.seed = std::strtoull(value().c_str(), nullptr, 10);
    } else if (a == "--count") {
      o.count = std::atoi(value().c_str());
      if (o.count < 1 || o.count > 9) usage("--count is 1 to 9");
    } else if (a == "--out") {
      o.out = value();
    } else {
      usage("unknown option " + a);
    }
  }
  if (o.item.empty()) usage("--item is required");
  return o;
}

// The camera as the rig frames an item: near (the item's own framing), zoomed (zoomed out),
// far (its far view) or the sky (looking up at the bursts from the side).
void placeCamera(fw::Node& cam, const fw::Pyrotechnics* item, const std::string& view) {
  glm::vec3 eye, target;
  if ((view == "near" || view == "zoomed") && item) {
    const float a = glm::radians(item->StartAngle);
    const float d = -(view == "near" ? item->_startDistance : item->_maxDistance);
    target = {0.0f, item->_height, 0.0f};
    eye = target + glm::vec3(0.0f, std::sin(a), -std::cos(a)) * d;
  } else if (view == "sky") {
    eye = {0.0f, 2.0f, -70.0f};
    target = {0.0f, 32.0f, 0.0f};
  } else {
    const glm::vec3 far = item ? item->ViewPos : glm::vec3(0.0f, 25.0f, 120.0f);
    const float pitch = glm::radians(item ? 360.0f - item->FarStartAngle : 10.0f);
    eye = {0.0f, far.y, -far.z};
    target = eye + glm::vec3(0.0f, std::sin(pitch), std::cos(pitch));
  }
  cam.setPosition(eye);
  cam.setRotation(glm::quatLookAtLH(glm::normalize(target - eye), glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  fw::World world(o.seed);
  world.clock().setFixedFrameTime(1.0 / 60.0);
  world.setService(std::make_shared<fw::Screen>(fw::Screen{o.width, o.height}));
  world.addSystem(fw::stepParticles);
  world.addSystem(fw::stepAudio);
  fw::Content content(world, FW_PREVIEW_DATA_DIR);
  if (!content.load()) {
    std::fprintf(stderr, "aerial_preview: %s\n", content.error().c_str());
    return 1;
  }
  fw::Node* tmpl = content.scenes().findTemplate(o.item);
  if (!tmpl) usage("no template '" + o.item + "' in " + std::string(FW_PREVIEW_DATA_DIR));
  const fw::Pyrotechnics* base = tmpl->get<fw::Pyrotechnics>();
  const float height = base ? base->_height : 0.0f;

  std::vector<fw::Pyrotechnics*> items;
  for (int i = 0; i < o.count; ++i) {
    const glm::vec3 cell = o.count == 1 ? glm::vec3(0.0f) : glm::vec3(6.0f * float(i % 3 - 1), 0.0f, 6.0f * float(i / 3 - 1));
    fw::Node& n = world.instantiate(*tmpl, cell + glm::vec3(0.0f, height, 0.0f), glm::quat(1, 0, 0, 0));
    if (auto* p = n.get<fw::Pyrotechnics>()) items.push_back(p);
  }
  fw::Node& camNode = world.createNode("PreviewCamera");
  fw::Camera& cam = camNode.add<fw::Camera>();
  cam.fieldOfView = 60.0f;
  placeCamera(camNode, base, o.view);

  fw::ContextOptions co;
  co.kind = fw::ContextKind::Headless;
  co.width = o.width;
  co.height = o.height;
  std::string error;
  auto context = fw::createGraphicsContext(co, &error);
  if (!context) {
    std::fprintf(stderr, "aerial_preview: %s\n", error.c_str());
    return 1;
  }
  auto renderer = fw::createRenderer(*context, {std::string(FW_PREVIEW_DATA_DIR)}, &error);
  if (!renderer) {
    std::fprintf(stderr, "aerial_preview: %s\n", error.c_str());
    return 1;
  }
  std::filesystem::create_directories(o.out);
  fw::SceneDrawing drawing;
  drawing.addContributor(fw::drawParticles);
  fw::ContactSheet sheet(360, 4, 36, 4);

  world.step();  // the first frame: every component sets itself up
  for (fw::Pyrotechnics* p : items) p->onPointerClick();
  const double tap = world.clock().time();
  for (double t : o.at) {
    while (world.clock().time() - tap < t - 1e-6) world.step();
    fw::DrawList list;
    if (!drawing.build(world, list)) break;
    list.environment.time = float(world.clock().time());
    renderer->render(list, o.width, o.height);
    const fw::Image image = renderer->capture();
    char name[64];
    std::snprintf(name, sizeof name, "/%s_%05.2f.png", o.item.c_str(), t);
    fw::writePng(o.out + name, image);
    sheet.add(image);
    int live = 0;
    for (fw::ParticleEmitter* e : world.componentsOf<fw::ParticleEmitter>()) live += e->liveCount();
    std::printf("t=%5.2f  particles %6d  lights %2zu  emitters %4zu\n", t, live, list.lights.size(),
                world.componentsOf<fw::ParticleEmitter>().size());
  }
  sheet.write(o.out + "/" + o.item + "_contact.png");
  std::printf("wrote %s/%s_*.png\n", o.out.c_str(), o.item.c_str());
  return 0;
}
