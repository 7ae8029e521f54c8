// Writes the fuzzer's seed corpus: valid preset files in the shapes standard writers produce,
// generic MS-NRBF streams that reach the other records, and a few near-misses.
//   nrbf_make_corpus DIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/constructor/preset_files.h"
#include "constructor/preset_codec.h"
#include "platform/nrbf/nrbf_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool save(const std::string& dir, const std::string& name, const Bytes& b) {
  std::ofstream f(dir + "/" + name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

Bytes genericRecords() {
  // A class without member types, typed primitives, a Decimal, a Char, single arrays of every
  // kind, an inline class, null runs, a jagged and an offset array, a library.
  using namespace fw::nrbf;
  Writer w;
  w.header(1);
  w.binaryLibrary(2, "Lib");
  const MemberDecl m[] = {
      {"s", TypeInfo::string()},
      {"o", TypeInfo::object()},
      {"c", TypeInfo::primitiveOf(PrimitiveType::Char)},
      {"d", TypeInfo::primitiveOf(PrimitiveType::Decimal)},
      {"a", TypeInfo::primitiveArrayOf(PrimitiveType::Int16)},
      {"k", TypeInfo::classIn("K", 2)},
      {"j", TypeInfo::systemClass("System.Int32[][]")},
  };
  w.classWithMembersAndTypes(1, "Root", m, 2);
  w.binaryObjectString(3, "text");
  w.byte(0x08);  // o: MemberPrimitiveTyped Double 1.0
  w.byte(0x06);
  for (uint8_t b : {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}) w.byte(b);
  for (uint8_t b : {0xE2, 0x82, 0xAC}) w.byte(b);  // c
  w.lengthPrefixedString("-1.5");                   // d
  w.memberReference(4);                             // a
  w.classWithId(5, 1);                              // k: inline, same metadata
  w.objectNull();                                   //   s
  w.objectNull();                                   //   o
  w.byte(0x0A);                                     //   c: '\n'
  w.lengthPrefixedString("0");                      //   d
  w.memberReference(4);                             //   a
  w.memberReference(6);                             //   k
  w.objectNull();                                   //   j
  w.memberReference(7);                             // j
  w.byte(0x0F);  // ArraySinglePrimitive Int16[2]
  w.int32(4);
  w.int32(2);
  w.byte(0x07);
  for (uint8_t b : {1, 0, 2, 0}) w.byte(b);
  w.byte(0x07);  // BinaryArray Jagged int[][] of 3: one element, then nulls
  w.int32(7);
  w.byte(0x01);
  w.int32(1);
  w.int32(3);
  w.byte(0x07);
  w.byte(0x08);
  w.memberReference(8);
  w.objectNullMultiple256(2);
  w.byte(0x10);  // ArraySingleObject[300] with a string, then 0E
  w.int32(6);
  w.int32(300);
  w.binaryObjectString(9, "in array");
  w.objectNullMultiple(299);
  w.byte(0x07);  // BinaryArray RectangularOffset int[2,2] with lower bounds
  w.int32(8);
  w.byte(0x05);
  w.int32(2);
  w.int32(2);
  w.int32(2);
  w.int32(-1);
  w.int32(1);
  w.byte(0x00);
  w.byte(0x08);
  for (int32_t v : {1, 2, 3, 4}) w.int32(v);
  w.byte(0x11);  // ArraySingleString[2]
  w.int32(10);
  w.int32(2);
  w.memberReference(3);
  w.objectNull();
  w.messageEnd();
  return w.take();
}

// A full list: 100 presets (capacity 128) with names of every length up to 60 bytes, some of
// them multi-byte, and tables that reach the Int32 extremes.
Bytes fullList() {
  std::vector<fw::PresetRecord> list;
  for (int i = 0; i < 100; ++i) {
    std::string name = i % 3 == 0 ? "Салют " : i % 3 == 1 ? "花火 " : "show ";
    name += std::string(static_cast<size_t>(i % 50), static_cast<char>('a' + i % 26));
    fw::PresetRecord p = fw::test::preset(name, i * 7919);
    p.table[0][0] = i % 2 ? INT32_MIN : INT32_MAX;
    list.push_back(p);
  }
  return fw::encodePresetList(list);
}

// Class records nested inline `depth` deep, each the only Object member of its parent.
Bytes deepNesting(int32_t depth) {
  using namespace fw::nrbf;
  Writer w;
  w.header(1);
  const MemberDecl member[] = {{"m", TypeInfo::object()}};
  w.systemClassWithMembersAndTypes(1, "Node", member);
  for (int32_t i = 2; i <= depth; ++i) w.classWithId(i, 1);
  w.objectNull();
  w.messageEnd();
  return w.take();
}

// Object arrays nested inline `depth` deep, one element each.
Bytes deepArrays(int32_t depth) {
  using namespace fw::nrbf;
  Writer w;
  w.header(1);
  for (int32_t i = 1; i <= depth; ++i) {
    w.byte(0x07);
    w.int32(i);
    w.byte(0x00);  // Single
    w.int32(1);    // rank
    w.int32(1);    // length
    w.byte(0x02);  // of Object
    if (i == depth) w.objectNull();
  }
  w.messageEnd();
  return w.take();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  using fw::test::build;
  using fw::test::ListFile;
  using fw::test::preset;
  const std::vector<fw::PresetRecord> three = {preset("one", 1), preset(std::nullopt, 2),
                                               preset("Салют 🎆", 3)};
  struct Seed {
    const char* name;
    Bytes bytes;
  };
  Bytes cut = fw::encodePresetList({preset("cut")});
  cut.resize(cut.size() / 2);
  Bytes cycle = build({.entries = {preset("c")}});
  // _items slot 0 refers to the list itself.
  for (size_t i = 0; i + 4 < cycle.size(); ++i) {
    if (cycle[i] == 0x09 && cycle[i + 1] == 0x04 && cycle[i + 2] == 0 && cycle[i + 3] == 0) {
      cycle[i + 1] = 0x01;
      break;
    }
  }
  const Seed seeds[] = {
      {"list_empty", fw::encodePresetList({})},
      {"list_one", fw::encodePresetList({preset("My show")})},
      {"list_three", fw::encodePresetList(three)},
      {"list_five_doubling", fw::encodePresetList({preset("a"), preset("b"), preset("c"),
                                                    preset("d"), preset("e")})},
      {"std_capacity_300", build({.entries = three, .capacity = 300})},
      {"std_names_refer_first",
       build({.entries = {preset("same"), preset("same")}, .namesReferFirst = true})},
      {"std_shared_table",
       build({.entries = {preset("a", 5), preset("b", 5)}, .shareFirstTable = true})},
      {"std_tables_first_id_gaps",
       build({.entries = three, .tablesBeforeSaves = true, .idBase = 10, .idStep = 3})},
      {"generic_records", genericRecords()},
      {"bad_truncated", cut},
      {"bad_cycle", cycle},
      {"bad_table_9x6", build({.entries = {preset("t")}, .rows = 9})},
      {"large_list_100", fullList()},
      {"large_std_100_tables_first",
       build({.entries = [] {
                std::vector<fw::PresetRecord> v;
                for (int i = 0; i < 100; ++i) v.push_back(preset("p" + std::to_string(i), i));
                return v;
              }(),
              .capacity = 1000,
              .tablesBeforeSaves = true,
              .idBase = 5,
              .idStep = 3})},
      {"large_deep_classes_4000", deepNesting(4000)},
      {"large_deep_arrays_2000", deepArrays(2000)},
      {"std_other_writer_strings",
       build({.entries = three,
              .library = "Presets, Version=2.1.0.0",
              .listType = "Game.PresetList`1[[Save, Presets]]",
              .saveLibraryName = "Game.Data"})},
  };
  for (const auto& s : seeds) {
    if (!save(dir, s.name, s.bytes)) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), s.name);
      return 1;
    }
  }
  std::printf("%zu seeds written to %s\n", std::size(seeds), dir.c_str());
  return 0;
}
