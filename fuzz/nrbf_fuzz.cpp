// libFuzzer target for the preset file reader: the generic MS-NRBF reader on arbitrary bytes,
// then the preset-list mapping on the same bytes. Beyond "no crash, no sanitizer report, no
// hang", it checks what a successful read promises.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "constructor/preset_codec.h"
#include "platform/nrbf/nrbf_reader.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// What read() guarantees about a graph it returns.
void checkGraph(const fw::nrbf::Graph& g) {
  using fw::nrbf::Object;
  require(g.root() != nullptr);
  for (const Object& o : g.objects) {
    require(o.id != 0 && g.find(o.id) == &o);
    if (o.kind == Object::Kind::Class) {
      require(o.classInfo < g.classes.size());
      require(o.members.size() == g.classes[o.classInfo].memberNames.size());
      for (const auto& v : o.members) require(!v.isReference() || g.find(v.ref) != nullptr);
    } else if (o.kind == Object::Kind::Array) {
      uint64_t last = 0;
      bool first = true;
      for (const auto& e : o.elements) {
        require(e.index < o.elementCount && (first || e.index > last));
        require(!e.value.isReference() || g.find(e.value.ref) != nullptr);
        first = false;
        last = e.index;
      }
    } else {
      require(fw::nrbf::isValidUtf8(o.text));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> in(data, size);
  const fw::nrbf::ReadResult r = fw::nrbf::read(in);
  if (r.ok()) {
    checkGraph(r.graph);
  } else {
    require(r.error.offset <= size);
  }

  const auto list = fw::decodePresetList(in);
  if (list) {
    require(r.ok());  // a preset list is a well-formed stream
    const auto again = fw::decodePresetList(fw::encodePresetList(*list));
    require(again.has_value() && *again == *list);
  }
  return 0;
}
