/*
 * Checks the codec that stores a list of named 10 by 6 integer tables in .NET's binary
 * serialization format (NRBF). Round trips put lists through the encoder and the decoder, but
 * would miss a mistake that both share. The encoder is therefore also compared with a separate
 * builder and with a stream written out by hand, which the decoder has to read as well. The last
 * group builds streams that our encoder does not write but other writers may, and expects the same
 * entries from them.
 */
#include "constructor/preset_codec.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string_view>

#include "platform/nrbf/nrbf_reader.h"
#include "preset_files.h"

namespace fw {
namespace {

using test::build;
using test::ListFile;
using test::preset;

// The seed fixes the values, so a failing list can be made again by the same call. Names are
// numbered from 0, which keeps entries distinct.
std::vector<PresetRecord> randomPresets(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  // The full 32-bit range, both ends included, so negative values and all four bytes of a cell are
  // exercised.
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::vector<PresetRecord> out;
  for (size_t i = 0; i < n; ++i) {
    PresetRecord p;
    p.name = "preset " + std::to_string(i);
    for (auto& row : p.table) {
      for (auto& v : row) v = any(rng);
    }
    out.push_back(p);
  }
  return out;
}

void expectRoundTrip(const std::vector<PresetRecord>& list) {
  const auto bytes = encodePresetList(list);
  const auto back = decodePresetList(bytes);
  // Leaves the helper before the next line would dereference an empty optional.
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, list);
}

// ---- round trips -------------------------------------------------------------------------

TEST(PresetCodecRoundTrip, EmptyList) { expectRoundTrip({}); }

TEST(PresetCodecRoundTrip, OneEntry) { expectRoundTrip({preset("Finale")}); }

// A hundred entries sit in a capacity of 128, so the stream also carries a run of 28 null slots.
TEST(PresetCodecRoundTrip, HundredEntries) { expectRoundTrip(randomPresets(100, 7)); }

TEST(PresetCodecRoundTrip, NamesKeepSpacesExactly) {
  // The last name is empty, which must stay distinct from the null name tested below.
  expectRoundTrip({preset(" A "), preset("  two  spaces  "), preset("tab\there"), preset("")});
}

TEST(PresetCodecRoundTrip, NonAsciiUtf8) {
  // The last name is 300 + 4 = 304 bytes long. String lengths are stored seven bits to a byte, so
  // this one needs two bytes, B0 02, where a length below 128 needs one.
  expectRoundTrip({preset("Салют"), preset("花火 🎆"), preset("Ünïcödé ✓"),
                   preset(std::string(300, 'x') + "\xF0\x9F\x8E\x87")});
}

// The entry after the null name shows that the reader keeps its place in the stream.
TEST(PresetCodecRoundTrip, NullName) { expectRoundTrip({preset(std::nullopt), preset("after")}); }

TEST(PresetCodecRoundTrip, ExtremeTableValues) {
  PresetRecord p = preset("edge");
  // The first and the last cell of the table, so an error at either end of the rows shows.
  p.table[0][0] = INT32_MIN;
  p.table[9][5] = INT32_MAX;
  p.table[4][2] = -1;
  expectRoundTrip({p});
}

TEST(PresetCodecRoundTrip, DuplicateNamesStaySeparateEntries) {
  // The differing second argument gives each entry its own table, so merged or reordered entries
  // would be noticed.
  expectRoundTrip({preset("same", 1), preset("same", 2), preset("same", 3)});
}

TEST(PresetCodecEncode, InvalidUtf8NameIsReplacedSoTheFileStaysReadable) {
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  const auto back = decodePresetList(encodePresetList({preset("a\xFF" "b\xC0\x80")}));
  ASSERT_TRUE(back.has_value());
  // Each bad byte becomes one U+FFFD (EF BF BD): one for FF, and two for C0 80.
  EXPECT_EQ((*back)[0].name, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(PresetCodecEncode, CapacityFollowsTheListDoubling) {
  // Pairs of entry count and expected capacity: 0 for an empty list, otherwise 4 doubled until the
  // entries fit. 33 entries pass 4, 8, 16 and 32 and end at 64.
  const std::pair<size_t, uint32_t> cases[] = {{0, 0},  {1, 4},   {4, 4},   {5, 8},
                                               {8, 8},  {9, 16},  {33, 64}, {100, 128}};
  for (auto [n, capacity] : cases) {
    // Read with the plain format reader, because the decoded presets no longer show how many slots
    // the array had.
    const auto r = nrbf::read(encodePresetList(randomPresets(n, 1)));
    ASSERT_TRUE(r.ok()) << n;
    // The first member of the root list is _items, a reference to the array; that array's length
    // is the capacity.
    const nrbf::Object* items = r.graph.find(r.graph.root()->members[0].ref);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->elementCount, capacity) << n;
  }
}

TEST(PresetCodecEncode, MatchesTheIndependentBuilder) {
  for (size_t n : {0, 1, 2, 5, 100}) {
    auto list = randomPresets(n, static_cast<uint32_t>(n));
    // Drops one name so that null names are compared too; the check on n keeps the index inside
    // the list.
    if (n > 1) list[1].name.reset();
    EXPECT_EQ(encodePresetList(list), build({.entries = list})) << n;
  }
}

// ---- the exact layout, byte for byte -----------------------------------------------------

// One entry "My show" whose table is the first built-in program with two values changed to
// check sign and byte order: [0][0] = -1, [9][5] = 0x12345678. Assembled by hand from the
// record layout of the format; every length prefix and id is written out.
std::vector<uint8_t> oneEntryFixture() {
  std::vector<uint8_t> fx;
  auto hex = [&](std::initializer_list<uint8_t> b) { fx.insert(fx.end(), b); };
  // Adds the characters alone, with no length and no terminator. The length is the last byte of
  // the hex call before it, so the two must be changed together.
  auto text = [&](std::string_view s) { fx.insert(fx.end(), s.begin(), s.end()); };
  // SerializedStreamHeader: root id 1, header id -1, version 1.0
  hex({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
       0x00, 0x00});
  // BinaryLibrary id 2, name of 70 bytes
  hex({0x0C, 0x02, 0x00, 0x00, 0x00, 0x46});
  text("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  // SystemClassWithMembersAndTypes id 1, type name of 113 bytes
  hex({0x04, 0x01, 0x00, 0x00, 0x00, 0x71});
  text("System.Collections.Generic.List`1[[Save, Assembly-CSharp, Version=0.0.0.0, "
       "Culture=neutral, PublicKeyToken=null]]");
  hex({0x03, 0x00, 0x00, 0x00});  // 3 members
  hex({0x06});
  text("_items");
  hex({0x05});
  text("_size");
  hex({0x08});
  text("_version");
  // One type byte for each member comes first, then the details in the same order: a class gives
  // its name and library, a primitive one byte for its kind.
  hex({0x04, 0x00, 0x00});  // Class, Primitive, Primitive
  hex({0x06});
  text("Save[]");
  hex({0x02, 0x00, 0x00, 0x00});  // in library 2
  hex({0x08, 0x08});              // Int32, Int32
  // A reference may come before its object: the array with id 3 follows only after this record is
  // complete.
  hex({0x09, 0x03, 0x00, 0x00, 0x00});  // _items -> 3
  hex({0x01, 0x00, 0x00, 0x00});        // _size 1
  hex({0x01, 0x00, 0x00, 0x00});        // _version 1
  // BinaryArray id 3: Single, rank 1, length 4, of Class Save in library 2
  hex({0x07, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04,
       0x04});
  text("Save");
  hex({0x02, 0x00, 0x00, 0x00});
  hex({0x09, 0x04, 0x00, 0x00, 0x00});  // slot 0 -> 4
  // One record stands for the whole run of nulls: capacity 4 less the single entry leaves 3.
  hex({0x0D, 0x03});                    // slots 1..3 null
  // ClassWithMembersAndTypes id 4: Save, members Name (String), ZaradsArray (SystemClass)
  hex({0x05, 0x04, 0x00, 0x00, 0x00, 0x04});
  text("Save");
  // Here the 2 is the number of members and the 4 the length of the first member's name; the
  // library id comes only after the member types.
  hex({0x02, 0x00, 0x00, 0x00, 0x04});
  text("Name");
  hex({0x0B});
  text("ZaradsArray");
  // Type bytes for String and SystemClass, then 0x0F, the 15 bytes of the type name below. A
  // String needs no details, so the name belongs to the second member.
  hex({0x01, 0x03, 0x0F});
  text("System.Int32[,]");
  hex({0x02, 0x00, 0x00, 0x00});  // library 2
  hex({0x06, 0x05, 0x00, 0x00, 0x00, 0x07});  // Name: BinaryObjectString id 5, 7 bytes
  text("My show");
  hex({0x09, 0x06, 0x00, 0x00, 0x00});  // ZaradsArray -> 6
  // BinaryArray id 6: Rectangular, rank 2, lengths 10 and 6, Primitive Int32
  hex({0x07, 0x06, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x06,
       0x00, 0x00, 0x00, 0x00, 0x08});
  // The first value is -1, which in two's complement is four FF bytes.
  hex({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,    // row 0
       0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00});
  hex({0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,    // row 1
       0x02, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00});
  hex({0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,    // row 2
       0x03, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00});
  hex({0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,    // row 3
       0x04, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00});
  hex({0x04, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,    // row 4
       0x05, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00});
  hex({0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,    // row 5
       0x06, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x23, 0x00, 0x00, 0x00});
  hex({0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,    // row 6
       0x07, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00});
  hex({0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,    // row 7
       0x08, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x00, 0x00});
  hex({0x03, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,    // row 8
       0x09, 0x00, 0x00, 0x00, 0x1A, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00});
  // The last value, 0x12345678, shows the byte order: 78 comes first and 12 last.
  hex({0x04, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,    // row 9
       0x00, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12});
  hex({0x0B});  // MessageEnd
  return fx;
}

// The same entry as the bytes above; a value changed in one has to be changed in the other.
PresetRecord fixtureRecord() {
  PresetRecord p;
  p.name = "My show";
  p.table = {{{-1, 0, 6, 1, 10, 10},
              {1, 1, 5, 2, 12, 15},
              {2, 2, 6, 3, 14, 20},
              {3, 3, 5, 4, 16, 25},
              {4, 4, 6, 5, 18, 30},
              {0, 5, 5, 6, 20, 35},
              {1, 6, 6, 7, 22, 40},
              {2, 7, 5, 8, 24, 45},
              {3, 8, 5, 9, 26, 50},
              {4, 9, 6, 0, 28, 0x12345678}}};
  return p;
}

TEST(PresetCodecFixture, WriterProducesTheExactLayout) {
  const auto fx = oneEntryFixture();
  const auto bytes = encodePresetList({fixtureRecord()});
  // Equal sizes are settled first, so the loop can index both arrays. It stops at the first
  // differing byte, which is the place to look in the layout.
  ASSERT_EQ(bytes.size(), fx.size());
  for (size_t i = 0; i < fx.size(); ++i) {
    ASSERT_EQ(bytes[i], fx[i]) << "first difference at byte " << i;
  }
}

TEST(PresetCodecFixture, ReaderReadsTheFixture) {
  const auto back = decodePresetList(oneEntryFixture());
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ((*back)[0], fixtureRecord());
}

// ---- files that a standard writer makes with the same layout -----------------------------

struct Accepted {
  // Printed when a case fails, since the cases share one loop.
  const char* what;
  ListFile file;
  std::vector<PresetRecord> expect;
};

std::vector<Accepted> acceptedCases() {
  const std::vector<PresetRecord> three = {preset("one", 1), preset("two", 2), preset("three", 3)};
  std::vector<Accepted> v;
  v.push_back({"canonical", {.entries = three}, three});
  // 200 slots less 3 entries leave 197 nulls, which still fit the one-byte count of a 0D record.
  v.push_back({"capacity above the doubling, one null run", {.entries = three, .capacity = 200},
               three});
  // 997 nulls are more than one byte can count, so the run needs 0E with its four-byte count.
  v.push_back({"capacity needing a 0E run", {.entries = three, .capacity = 1000}, three});
  // Five slots less three entries leave two nulls, written here as one record each.
  v.push_back({"null slots as single 0A records",
               {.entries = three, .capacity = 5, .rawNulls = true, .nulls = {0x0A, 0x0A}},
               three});
  // The same two nulls as runs of length one, first with a one-byte count and then with a
  // four-byte count.
  v.push_back({"null slots as 0D 01 and 0E 01",
               {.entries = three, .capacity = 5, .rawNulls = true,
                .nulls = {0x0D, 0x01, 0x0E, 0x01, 0x00, 0x00, 0x00}},
               three});
  // Objects have to be found by id, not by their place in the stream.
  v.push_back({"tables before saves", {.entries = three, .tablesBeforeSaves = true}, three});
  v.push_back({"id gaps", {.entries = three, .idBase = 10, .idStep = 7}, three});
  v.push_back({"any _version", {.entries = three, .version = 12345}, three});
  // Members have to be matched by name, for the list as well as for Save.
  v.push_back({"members in another order",
               {.entries = three, .listMembers = {"_size", "_version", "_items"},
                .saveMembers = {"ZaradsArray", "Name"}},
               three});
  // The type-identity strings are the writer's own: any library, any list type of Save.
  v.push_back({"another library name",
               {.entries = three,
                .library = "Presets, Version=2.1.0.0, Culture=neutral, PublicKeyToken=0123456789abcdef",
                .listType = "System.Collections.Generic.List`1[[Save, Presets, Version=2.1.0.0, "
                            "Culture=neutral, PublicKeyToken=0123456789abcdef]]"},
               three});
  v.push_back({"list type naming Save without a library",
               {.entries = three, .listType = "System.Collections.Generic.List`1[Save]"}, three});
  v.push_back({"list type of another writer",
               {.entries = three, .listType = "Game.Collections.PresetList`1[[Save, Game]]"}, three});
  v.push_back({"list type naming a library the stream does not define",
               {.entries = three, .listType = "System.Collections.Generic.List`1[[Save, Elsewhere]]"},
               three});
  v.push_back({"Save in a library of its own",
               {.entries = three, .library = "mscorlib", .saveLibraryName = "Game.Data, Version=1.0.0.0"},
               three});
  {
    // Equal names let the second entry refer to the first one's string, while the different tables
    // show that only the name is shared.
    const std::vector<PresetRecord> same = {preset("shared", 1), preset("shared", 2)};
    v.push_back({"names as references to an earlier string",
                 {.entries = same, .namesReferFirst = true}, same});
  }
  {
    // The tables have to be equal, because a single array object stands for both; the names still
    // differ.
    const std::vector<PresetRecord> twin = {preset("a", 5), preset("b", 5)};
    v.push_back({"two entries sharing one table", {.entries = twin, .shareFirstTable = true},
                 twin});
  }
  {
    // Here the entries agree in everything, since both slots refer to one object, yet two entries
    // must come back.
    const std::vector<PresetRecord> twice = {preset("x", 9), preset("x", 9)};
    v.push_back({"one Save in two slots", {.entries = twice, .shareFirstSave = true}, twice});
  }
  return v;
}

TEST(PresetCodecAccepts, StandardWriterVariants) {
  for (const auto& c : acceptedCases()) {
    const auto back = decodePresetList(build(c.file));
    // A case that cannot be read ends the loop, so the cases after it are not tried; a wrong
    // result only records a failure and goes on.
    ASSERT_TRUE(back.has_value()) << c.what;
    EXPECT_EQ(*back, c.expect) << c.what;
  }
}

TEST(PresetCodecAccepts, SharedTableComesBackAsIndependentCopies) {
  auto back = decodePresetList(
      build({.entries = {preset("a", 5), preset("b", 5)}, .shareFirstTable = true}));
  ASSERT_TRUE(back.has_value());
  (*back)[0].table[0][0] = 777;
  // Still 5 after 777 was written to the first entry: the decoder gave each entry its own table
  // although the stream held one.
  EXPECT_EQ((*back)[1].table[0][0], 5);
}

}  // namespace
}  // namespace fw
