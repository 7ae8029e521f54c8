// Files that are not a preset list, grouped by the kind of fault a reader must survive. Every
// case must decode to nullopt (the caller then shows an empty list); none may crash, hang or
// leak (the sanitizer build runs the same tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "constructor/preset_codec.h"
#include "platform/nrbf/nrbf_writer.h"
#include "preset_files.h"

namespace fw {
namespace {

using Bytes = std::vector<uint8_t>;
using test::build;
using test::ListFile;
using test::preset;

// Two entries whose table values (>= 1000) cannot be mistaken for the ids and record bytes
// the patches below look for. Ids: list 1, library 2, _items 3, Saves 4 and 5, name "a" 6,
// table 7, name "b" 8, table 9.
ListFile base() { return {.entries = {preset("a", 1000), preset("b", 2000)}}; }
Bytes baseBytes() { return build(base()); }

// Changes the description before the file is built, so ids, lengths and counts are written to
// match and the file differs in what the change names. The patches further down alter finished
// bytes and leave everything around them as it was.
Bytes with(const std::function<void(ListFile&)>& change) {
  ListFile f = base();
  change(f);
  return build(f);
}

// Replaces the first occurrence of `from` (which must occur) by `to`.
Bytes patch(Bytes b, const Bytes& from, const Bytes& to) {
  // Short patterns are used on purpose and the first hit counts, so a pattern has to be long
  // enough, or sit early enough, to hit the intended field. For example 00 01 00 hits offset 0,
  // the header's type byte and root id.
  auto it = std::search(b.begin(), b.end(), from.begin(), from.end());
  // A missing pattern has to fail here. The empty result returned below would be rejected by the
  // decoder as well, and the case would then pass without testing its fault. EXPECT is used
  // because ASSERT needs a function that returns void.
  EXPECT_NE(it, b.end()) << "pattern not found";
  if (it == b.end()) return {};
  // The position is kept as an index because erase and insert invalidate iterators. The two byte
  // strings may differ in length, as when a 5-byte reference gives way to the single byte 0A.
  const auto at = it - b.begin();
  b.erase(b.begin() + at, b.begin() + at + static_cast<long>(from.size()));
  b.insert(b.begin() + at, to.begin(), to.end());
  return b;
}
Bytes patchBase(const Bytes& from, const Bytes& to) { return patch(baseBytes(), from, to); }

// Inserts in front of the byte at offset `at`, which must not exceed the size of b. With
// kHeader.size() the new bytes land between the header and the library record.
Bytes insertAt(Bytes b, size_t at, const Bytes& what) {
  b.insert(b.begin() + static_cast<long>(at), what.begin(), what.end());
  return b;
}

struct Case {
  std::string name;
  Bytes bytes;
};

// Uses EXPECT so that one accepted file does not hide the cases after it. The case name is the
// sole hint to which file was accepted.
void expectAllRejected(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_FALSE(decodePresetList(c.bytes).has_value()) << c.name;
  }
}

// The 17 bytes that open the base file: record type 00, root id 1, header id -1, major version 1
// and minor version 0, each number a little-endian int32. Its size also serves as the offset of
// the first record after the header.
const Bytes kHeader = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                       0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// The start of the _items record: type 07, id 3, shape 0 (Single), rank 1. It stops before the
// length, so a patch with it leaves the capacity, the element type and the slots in place.
const Bytes kItemsRecord = {0x07, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
// The start of a table record: type 07, the id, then shape 2 (Rectangular). The shape byte is
// included to make the match more specific.
const Bytes kTable7 = {0x07, 0x07, 0x00, 0x00, 0x00, 0x02};
const Bytes kTable9 = {0x07, 0x09, 0x00, 0x00, 0x00, 0x02};

// Guards the tests below. If the base file itself were rejected, the cases derived from it would
// pass whatever fault they carry.
TEST(PresetSurvival, TheBaseFileIsAPresetList) {
  ASSERT_TRUE(decodePresetList(baseBytes()).has_value());
}

TEST(PresetSurvival, EveryPrefixOfAValidFile) {
  // Covers an empty list, a one-entry list from the codec's own encoder and the two-entry base
  // file, so that the cuts fall in both writers' output.
  for (const Bytes& file : {baseBytes(), encodePresetList({}), encodePresetList({preset("x")})}) {
    // The full length is left out because that file is valid. The longest prefix lacks just the
    // closing MessageEnd byte and must still be rejected, although the whole list has been read by
    // then.
    for (size_t n = 0; n < file.size(); ++n) {
      EXPECT_FALSE(decodePresetList(std::span(file.data(), n)).has_value()) << n;
    }
  }
}

TEST(PresetSurvival, BadOrSecondHeader) {
  const Bytes b = baseBytes();
  Bytes noHeaderByte = b;
  // Offset 0 is the record type, followed by the root id at 1, the header id at 5, the major
  // version at 9 and the minor version at 13. The edits here change the low byte of a field.
  noHeaderByte[0] = 0x01;
  Bytes major2 = b;
  major2[9] = 0x02;
  Bytes minor1 = b;
  minor1[13] = 0x01;
  // The root id patches change the header alone: the list record keeps id 1. Id 4 is a Save, 2 is
  // the library and 0x63 (99) is defined nowhere, so the root has to be looked up and its kind
  // checked, not assumed to be the first object in the file.
  expectAllRejected({
      {"first byte not 00", noHeaderByte},
      {"major version 2", major2},
      {"minor version 1", minor1},
      {"second header after the first", insertAt(b, kHeader.size(), kHeader)},
      {"header where the items array starts", patchBase(kItemsRecord, kHeader)},
      {"header and MessageEnd only", [] { Bytes h = kHeader; h.push_back(0x0B); return h; }()},
      {"root id names a Save", patchBase({0x00, 0x01, 0x00}, {0x00, 0x04, 0x00})},
      {"root id names the library", patchBase({0x00, 0x01, 0x00}, {0x00, 0x02, 0x00})},
      {"root id undefined", patchBase({0x00, 0x01, 0x00}, {0x00, 0x63, 0x00})},
      {"root id 0", patchBase({0x00, 0x01, 0x00}, {0x00, 0x00, 0x00})},
      {"empty input", {}},
  });
}

TEST(PresetSurvival, UnknownOrUnsupportedRecordTypes) {
  std::vector<Case> cases;
  // Just the type byte of the _items record changes, and the bytes behind it stay a well-formed
  // array. A reader that skipped an unknown type and went on would lose its place, because records
  // carry no overall length.
  for (uint8_t t : {0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x2A, 0x7F, 0xFF}) {
    Bytes r = kItemsRecord;
    r[0] = t;
    cases.push_back({"record type " + std::to_string(t), patchBase(kItemsRecord, r)});
  }
  // Valid record types where the grammar does not allow them.
  cases.push_back({"MemberReference at top level", patchBase(kItemsRecord, {0x09, 0x03, 0x00,
                                                                           0x00, 0x00})});
  // A null stands for a member value or an array slot, and directly after the header there is
  // neither to fill.
  cases.push_back({"ObjectNull at top level", insertAt(baseBytes(), kHeader.size(), {0x0A})});
  // The inserted record is complete: type 08, primitive type 08 (Int32) and the value 1. Its
  // position is what makes the file invalid.
  cases.push_back({"MemberPrimitiveTyped at top level",
                   insertAt(baseBytes(), kHeader.size(), {0x08, 0x08, 0x01, 0x00, 0x00, 0x00})});
  // The 7-byte string record of the first name becomes a run of one null. A run counts array
  // slots, so even a run of one may not stand for a class member, where a single null is written
  // 0A.
  cases.push_back({"null run as a class member", patchBase({0x06, 0x06, 0x00, 0x00, 0x00, 0x01,
                                                            'a'},
                                                           {0x0D, 0x01})});
  // The first slot's reference to Save 4 becomes an inline empty string with id 0x20 (32). No
  // other record has that id, so the element type is the reason to reject, not a clash of ids.
  cases.push_back({"string in a Save[] slot",
                   patchBase({0x09, 0x04, 0x00, 0x00, 0x00}, {0x06, 0x20, 0x00, 0x00, 0x00, 0x00})});
  expectAllRejected(cases);
}

TEST(PresetSurvival, StringLengthsAndUtf8) {
  // The whole record of the first name: type 06, id 6, length 1 and the letter.
  const Bytes nameA = {0x06, 0x06, 0x00, 0x00, 0x00, 0x01, 'a'};
  // Keeps the record type and id and replaces the length prefix and the characters. A length is
  // stored in groups of 7 bits, lowest first, with the top bit set while more follow: FF 0F is 127
  // + 15 * 128 = 2047. The fifth byte starts at bit 28, so 07 is the largest that fits int32 and
  // 08 would mean 2^31.
  auto name = [&](const Bytes& lengthAndBytes) {
    Bytes to = {0x06, 0x06, 0x00, 0x00, 0x00};
    to.insert(to.end(), lengthAndBytes.begin(), lengthAndBytes.end());
    return patchBase(nameA, to);
  };
  // The bad text goes through the writer, so its length prefix is right and the encoding alone is
  // at fault. ED A0 80 would decode to the surrogate U+D800, F4 90 80 80 to U+110000, and E0 80 AF
  // is a slash spelt in three bytes.
  auto utf8 = [](std::string s) { return with([&](ListFile& f) { f.entries[0].name = s; }); };
  // A length of 7F (127) stays within the file. Counting from the letter, the string would take in
  // the second Save and the header of the first table and end after 20 of its values, so the
  // end-of-file check alone does not catch it.
  expectAllRejected({
      {"length past the end of the file", name({0xFF, 0x0F, 'a'})},
      {"length 2^31 - 1", name({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'})},
      {"5-byte length with a 5th byte of 08", name({0x80, 0x80, 0x80, 0x80, 0x08, 'a'})},
      {"6-byte length", name({0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 'a'})},
      {"length that swallows the rest", name({0x7F, 'a'})},
      {"overlong NUL C0 80", utf8("\xC0\x80")},
      {"lone continuation byte", utf8("\x80")},
      {"byte FF", utf8("x\xFFy")},
      {"surrogate ED A0 80", utf8("\xED\xA0\x80")},
      {"above U+10FFFF", utf8("\xF4\x90\x80\x80")},
      {"truncated sequence", utf8("\xE2\x82")},
      {"overlong 3-byte form", utf8("\xE0\x80\xAF")},
      {"bad library name bytes", with([](ListFile& f) { f.library = "Assembly\xFF"; })},
      {"bad member name bytes",
       with([](ListFile& f) { f.saveMembers = {"Name", "ZaradsArray", "\xC3"}; })},
  });
}

TEST(PresetSurvival, ArrayLengthsAndRanks) {
  // The pattern runs through the capacity, 4, so the argument must give the shape, the rank and
  // the length. The element type and the slots that follow stay those of the base file.
  auto items = [](const Bytes& after) {  // items array record with shape, rank, lengths
    Bytes to = {0x07, 0x03, 0x00, 0x00, 0x00};
    to.insert(to.end(), after.begin(), after.end());
    return patchBase({0x07, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00,
                      0x00, 0x00},
                     to);
  };
  // The pattern covers rank 2 and the lengths 10 and 6. The values behind them remain the original
  // 60, whatever the new lengths claim.
  auto table = [](const Bytes& after) {  // first table: shape, rank, lengths
    Bytes to = {0x07, 0x07, 0x00, 0x00, 0x00};
    to.insert(to.end(), after.begin(), after.end());
    return patchBase({0x07, 0x07, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x0A, 0x00,
                      0x00, 0x00, 0x06, 0x00, 0x00, 0x00},
                     to);
  };
  // Lengths must be checked before anything is allocated or multiplied: 65536 * 65536 is 2^32,
  // which wraps to 0 in 32 bits and would look like an empty table. With capacity 1 the array is
  // full after the first slot, so the second reference turns up at top level. Shape 5 carries
  // lower bounds after the lengths, here 2^31 - 1 and 0.
  expectAllRejected({
      {"capacity -1", items({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"capacity INT32_MIN", items({0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80})},
      {"capacity 2^31 - 1, not backed by bytes",
       items({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"capacity 1 for 2 entries", items({0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00})},
      {"items rank 0", items({0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00})},
      {"items rank 2 for a Single array",
       items({0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00})},
      {"items rank -1", items({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x00, 0x00})},
      {"items shape 6", items({0x06, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00})},
      {"items jagged", items({0x01, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00})},
      {"table rank 2^31 - 1", table({0x02, 0xFF, 0xFF, 0xFF, 0x7F, 0x0A, 0x00, 0x00, 0x00, 0x06,
                                     0x00, 0x00, 0x00})},
      {"table rank 33", table({0x02, 0x21, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x06, 0x00,
                               0x00, 0x00})},
      {"table lengths overflow int32 (65536 x 65536)",
       table({0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00})},
      {"table lengths overflow 64 bits when multiplied unchecked",
       table({0x02, 0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"table length -10", table({0x02, 0x02, 0x00, 0x00, 0x00, 0xF6, 0xFF, 0xFF, 0xFF, 0x06,
                                  0x00, 0x00, 0x00})},
      {"table 10 x 2^30: more values than bytes",
       table({0x02, 0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40})},
      {"table rectangular with offsets, huge lower bound",
       table({0x05, 0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0xFF,
              0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00})},
  });
}

// These files are mostly well-formed records that describe the wrong table, so the rejection has
// to come from the check of the table's shape and type. 6 x 10 and the one-dimensional 60 hold as
// many values as 10 x 6, and UInt32 and Single take four bytes like Int32, so neither the count
// nor the byte size is enough.
TEST(PresetSurvival, TableNotTenBySixInt32) {
  using nrbf::PrimitiveType;
  expectAllRejected({
      {"9 x 6", with([](ListFile& f) { f.rows = 9; })},
      {"11 x 6", with([](ListFile& f) { f.rows = 11; })},
      {"10 x 7", with([](ListFile& f) { f.columns = 7; })},
      {"6 x 10", with([](ListFile& f) { f.rows = 6, f.columns = 10; })},
      {"0 x 0", with([](ListFile& f) { f.rows = 0, f.columns = 0; })},
      {"Int64 elements", with([](ListFile& f) { f.tableElement = PrimitiveType::Int64; })},
      {"UInt32 elements", with([](ListFile& f) { f.tableElement = PrimitiveType::UInt32; })},
      {"Single (float) elements", with([](ListFile& f) { f.tableElement = PrimitiveType::Single; })},
      {"one-dimensional 60", with([](ListFile& f) { f.tableShape = nrbf::ArrayShape::Single; })},
      {"declared System.Int64[,]", with([](ListFile& f) { f.tableType = "System.Int64[,]"; })},
      {"declared System.Int32[]", with([](ListFile& f) { f.tableType = "System.Int32[]"; })},
      {"null table", patchBase({0x09, 0x07, 0x00, 0x00, 0x00}, {0x0A})},
  });
}

// The base list has capacity 4 with two entries and two nulls. A _size of 5 exceeds the array,
// while 3 stays inside it but counts a null slot as an entry. Both ends of int32 are tried because
// a sum or a cast could wrap there.
TEST(PresetSurvival, SizeAgainstCapacity) {
  expectAllRejected({
      {"_size -1", with([](ListFile& f) { f.size = -1; })},
      {"_size INT32_MIN", with([](ListFile& f) { f.size = INT32_MIN; })},
      {"_size above the capacity", with([](ListFile& f) { f.size = 5; })},
      {"_size above the entries, slot null", with([](ListFile& f) { f.size = 3; })},
      {"_size INT32_MAX", with([](ListFile& f) { f.size = INT32_MAX; })},
  });
}

TEST(PresetSurvival, NullRuns) {
  // The raw bytes follow the two entry references and have exactly two slots left to fill.
  auto nulls = [](Bytes raw) {
    return with([&](ListFile& f) { f.rawNulls = true, f.nulls = raw; });
  };
  // The zero-count cases are followed by 0D 02, which fills both slots, so the zero count is the
  // fault. A run of 3 would need 5 slots out of 4. The truncated 0E takes its last two count bytes
  // from the Save record behind it, 05 04, and so asks for millions of nulls.
  expectAllRejected({
      {"0D 00", nulls({0x0D, 0x00, 0x0D, 0x02})},
      {"0E 0", nulls({0x0E, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x02})},
      {"0E -1", nulls({0x0E, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"0D past the end", nulls({0x0D, 0x03})},
      {"0E past the end", nulls({0x0E, 0x00, 0x01, 0x00, 0x00})},
      {"0A past the end", nulls({0x0A, 0x0A, 0x0A})},
      {"MessageEnd in place of a slot", nulls({0x0A, 0x0B})},
      {"truncated 0E", nulls({0x0E, 0x02, 0x00})},
  });
}

TEST(PresetSurvival, Ids) {
  // The first Save's reference to its table. Redirecting it leaves the record layout untouched, so
  // the reader has to notice from what the id leads to.
  const Bytes ref7 = {0x09, 0x07, 0x00, 0x00, 0x00};
  // Takes the target id as four bytes, lowest first.
  auto refTo = [](uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return Bytes{0x09, a, b, c, d}; };
  // The second Save: its own id 5, then id 4, the record whose member names and types it borrows.
  // The metadata cases swap the second id for one that is no class, is not defined or is not yet
  // complete.
  const Bytes classWithId = {0x01, 0x05, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};
  // Objects and libraries share one set of ids here, and 0 is not a valid id. With idStep 0
  // everything gets the same id; with idBase -3 the ids run -3, -2, -1, 0, so the first Save gets
  // 0. References are tried against each kind of record, because an id that exists may still be of
  // the wrong kind.
  expectAllRejected({
      {"every id the same", with([](ListFile& f) { f.idStep = 0; })},
      {"ids starting at 0", with([](ListFile& f) { f.idBase = 0; })},
      {"ids running through 0", with([](ListFile& f) { f.idBase = -3; })},
      {"table defined twice", patchBase(kTable9, kTable7)},
      {"string id reused for the second name",
       patchBase({0x06, 0x08, 0x00, 0x00, 0x00}, {0x06, 0x06, 0x00, 0x00, 0x00})},
      {"library id reused by an object", patchBase(kTable9, {0x07, 0x02, 0x00, 0x00, 0x00, 0x02})},
      {"object id reused by a library",
       patchBase({0x0C, 0x02, 0x00, 0x00, 0x00}, {0x0C, 0x01, 0x00, 0x00, 0x00})},
      {"string id 0", patchBase({0x06, 0x06, 0x00, 0x00, 0x00}, {0x06, 0x00, 0x00, 0x00, 0x00})},
      {"reference to 0", patchBase(ref7, refTo(0, 0, 0, 0))},
      {"reference to -1", patchBase(ref7, refTo(0xFF, 0xFF, 0xFF, 0xFF))},
      {"dangling reference", patchBase(ref7, refTo(0x63, 0, 0, 0))},
      {"dangling _items", patchBase({0x09, 0x03, 0x00, 0x00, 0x00}, refTo(0x63, 0, 0, 0))},
      {"reference to the library id", patchBase(ref7, refTo(0x02, 0, 0, 0))},
      {"table refers to a string", patchBase(ref7, refTo(0x06, 0, 0, 0))},
      {"table refers to a Save record", patchBase(ref7, refTo(0x05, 0, 0, 0))},
      {"table refers to the _items array", patchBase(ref7, refTo(0x03, 0, 0, 0))},
      {"_items refers to a Save", patchBase({0x09, 0x03, 0x00, 0x00, 0x00}, refTo(0x04, 0, 0, 0))},
      {"_items refers to a table", patchBase({0x09, 0x03, 0x00, 0x00, 0x00}, refTo(0x07, 0, 0, 0))},
      {"slot refers to a table", patchBase({0x09, 0x04, 0x00, 0x00, 0x00}, refTo(0x07, 0, 0, 0))},
      {"slot refers to a string", patchBase({0x09, 0x04, 0x00, 0x00, 0x00}, refTo(0x06, 0, 0, 0))},
      {"name refers to a table",
       patch(build([] { ListFile f = base(); f.namesReferFirst = true;
                        // With namesReferFirst the second name is written as a reference to string
                        // 6 and has no record of its own. That gives the patch a name reference to
                        // redirect to table 7.
                        f.entries[1].name = "a"; return f; }()),
             {0x09, 0x06, 0x00, 0x00, 0x00}, refTo(0x07, 0, 0, 0))},
      {"ClassWithId metadata is a string", patchBase(classWithId, {0x01, 0x05, 0x00, 0x00, 0x00,
                                                                   0x06, 0x00, 0x00, 0x00})},
      {"ClassWithId metadata is undefined", patchBase(classWithId, {0x01, 0x05, 0x00, 0x00, 0x00,
                                                                    0x63, 0x00, 0x00, 0x00})},
      {"ClassWithId metadata is itself", patchBase(classWithId, {0x01, 0x05, 0x00, 0x00, 0x00,
                                                                 0x05, 0x00, 0x00, 0x00})},
      {"ClassWithId metadata is the library", patchBase(classWithId, {0x01, 0x05, 0x00, 0x00,
                                                                      0x00, 0x02, 0x00, 0x00,
                                                                      0x00})},
  });
}

// These redirected references close a loop through records that all exist. A reader that followed
// them without checking the kind of target could go round without end or, if it counted owners,
// leak the loop.
TEST(PresetSurvival, Cycles) {
  expectAllRejected({
      {"list holds itself", patchBase({0x09, 0x04, 0x00, 0x00, 0x00}, {0x09, 0x01, 0x00, 0x00,
                                                                       0x00})},
      {"_items is the list", patchBase({0x09, 0x03, 0x00, 0x00, 0x00}, {0x09, 0x01, 0x00, 0x00,
                                                                        0x00})},
      {"a table member points back to the list",
       patchBase({0x09, 0x07, 0x00, 0x00, 0x00}, {0x09, 0x01, 0x00, 0x00, 0x00})},
      {"a Save slot points back to the items array",
       patchBase({0x09, 0x05, 0x00, 0x00, 0x00}, {0x09, 0x03, 0x00, 0x00, 0x00})},
  });
}

TEST(PresetSurvival, MissingExtraOrRetypedMembers) {
  // Members with unfamiliar names are declared Int32 and written as 0, so the extra and misspelt
  // ones still parse. In the byte patches, 02 00 00 00 08 08 is the library id that ends the type
  // of _items, then the Int32 codes of _size and _version. 01 03 0F is String, SystemClass and the
  // length 15 of the text System.Int32[,].
  expectAllRejected({
      {"no _version", with([](ListFile& f) { f.listMembers = {"_items", "_size"}; })},
      {"no _items", with([](ListFile& f) { f.listMembers = {"_size", "_version"}; })},
      {"extra list member",
       with([](ListFile& f) { f.listMembers = {"_items", "_size", "_version", "_extra"}; })},
      {"_size twice", with([](ListFile& f) { f.listMembers = {"_items", "_size", "_size"}; })},
      {"misspelt _items", with([](ListFile& f) { f.listMembers = {"_itemz", "_size", "_version"}; })},
      {"no Name", with([](ListFile& f) { f.saveMembers = {"ZaradsArray"}; })},
      {"no ZaradsArray", with([](ListFile& f) { f.saveMembers = {"Name"}; })},
      {"extra Save member",
       with([](ListFile& f) { f.saveMembers = {"Name", "ZaradsArray", "Colour"}; })},
      {"Name twice", with([](ListFile& f) { f.saveMembers = {"Name", "Name"}; })},
      {"_items typed Other[]", with([](ListFile& f) { f.saveArray = "Other[]"; })},
      {"entries of class Other", with([](ListFile& f) { f.saveClass = "Other"; })},
      {"another list type", with([](ListFile& f) {
         // The records still hold Saves; the list's type name alone says otherwise, so the name
         // has to be checked too.
         f.listType = "System.Collections.Generic.List`1[[System.Int32, mscorlib]]";
       })},
      {"a list of another class",
       with([](ListFile& f) { f.listType = "System.Collections.Generic.List`1[[Saves, Game]]"; })},
      {"a list of a namespaced Save",
       with([](ListFile& f) { f.listType = "System.Collections.Generic.List`1[[Game.Save, Game]]"; })},
      {"a list of lists of Save", with([](ListFile& f) {
         // The wanted text, a List of Save, appears inside this name. Finding it somewhere is not
         // enough: it has to be the outermost type.
         f.listType = "System.Collections.Generic.List`1[[System.Collections.Generic.List`1[[Save, "
                      "Game]], mscorlib]]";
       })},
      {"two generic arguments", with([](ListFile& f) {
         // Both arguments are Save, so checking the first one and ignoring what follows would let
         // this through.
         f.listType = "System.Collections.Generic.Dictionary`2[[Save, Game],[Save, Game]]";
       })},
      {"no generic argument", with([](ListFile& f) { f.listType = "System.Collections.Generic.List"; })},
      {"an unclosed argument", with([](ListFile& f) { f.listType = "System.Collections.Generic.List`1[[Save"; })},
      {"only the argument", with([](ListFile& f) { f.listType = "`1[Save]"; })},
      {"Save class under another name", with([](ListFile& f) { f.saveClass = "save"; })},
      {"_size retyped Int64", patchBase({0x02, 0x00, 0x00, 0x00, 0x08, 0x08},
                                        {0x02, 0x00, 0x00, 0x00, 0x09, 0x08})},
      {"Name typed Object", patchBase({0x01, 0x03, 0x0F}, {0x02, 0x03, 0x0F})},
      {"ZaradsArray typed Class", patchBase({0x01, 0x03, 0x0F}, {0x01, 0x04, 0x0F})},
      {"binary type 8", patchBase({0x01, 0x03, 0x0F}, {0x01, 0x08, 0x0F})},
      {"primitive type 4", patchBase({0x02, 0x00, 0x00, 0x00, 0x08, 0x08},
                                     {0x02, 0x00, 0x00, 0x00, 0x04, 0x08})},
      {"primitive type 18 (String)", patchBase({0x02, 0x00, 0x00, 0x00, 0x08, 0x08},
                                               {0x02, 0x00, 0x00, 0x00, 0x08, 0x12})},
  });
}

TEST(PresetSurvival, UndefinedLibraries) {
  // Id 99 does not exist, and 3 exists but is the _items array, so a library id must lead to a
  // library record. The last case turns type 0C into 06: both records are an id and a counted
  // string (0x46 is 70 characters), so the file still parses but id 2 is now a string.
  expectAllRejected({
      {"Save record names library 99", with([](ListFile& f) { f.saveLibrary = 99; })},
      {"Save record names an object id", with([](ListFile& f) { f.saveLibrary = 3; })},
      {"_items type names library 99",
       patchBase({'S', 'a', 'v', 'e', '[', ']', 0x02}, {'S', 'a', 'v', 'e', '[', ']', 0x63})},
      {"no library record", patchBase({0x0C, 0x02, 0x00, 0x00, 0x00, 0x46}, {0x06, 0x02, 0x00,
                                                                             0x00, 0x00, 0x46})},
  });
}

TEST(PresetSurvival, DeepNestingAndMillionsOfRecords) {
  // 100 000 class records nested inline, each the only Object member of its parent.
  nrbf::Writer deep;
  // The root must be the Node record, so that the nesting hangs from the object the header names.
  deep.header(1);
  const nrbf::MemberDecl member[] = {{"m", nrbf::TypeInfo::object()}};
  deep.systemClassWithMembersAndTypes(1, "Node", member);
  // Each of these records is the value of the member left open by the one before, borrowing its
  // layout from id 1. A reader that called itself for every level would risk running out of stack.
  // The null below fills the innermost member.
  for (int32_t i = 2; i < 100000; ++i) deep.classWithId(i, 1);
  deep.objectNull();
  deep.messageEnd();

  // 1.2 million tiny string records after a valid list.
  Bytes many = baseBytes();
  many.pop_back();  // MessageEnd
  // Starts well above the base file's ids 1 to 9, so no id is used twice. The largest, 1,299,999,
  // fits in 24 bits, which is why the top id byte below is a constant 0. The last byte is a string
  // length of 0.
  for (int32_t id = 100; id < 1'300'000; ++id) {
    const uint8_t rec[] = {0x06, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), 0x00, 0x00};
    many.insert(many.end(), std::begin(rec), std::end(rec));
  }
  // The closing record goes back behind the strings, so the file is not rejected merely for being
  // cut short.
  many.push_back(0x0B);

  // 2 million null records in a huge _items array: a well-formed list that must decode.
  Bytes nulls = build({.entries = {preset("a")}, .capacity = 2'000'001, .rawNulls = true,
                       .nulls = Bytes(2'000'000, 0x0A)});

  expectAllRejected({{"deep nesting", deep.take()}, {"1.2 million records", many}});
  // One entry plus 2,000,000 nulls fills the capacity of 2,000,001 exactly. This file has more
  // records than the rejected one above, so a plain limit on the number of records would not do.
  const auto back = decodePresetList(nulls);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->size(), 1u);
}

TEST(PresetSurvival, TrailingBytes) {
  // MessageEnd must be the last byte of the input. The second stream is a valid file by itself,
  // and so is the first, yet joined they are not one.
  expectAllRejected({
      {"one zero byte", with([](ListFile& f) { f.trailing = {0x00}; })},
      {"a second MessageEnd", with([](ListFile& f) { f.trailing = {0x0B}; })},
      {"a second stream", [] {
         // Built in a lambda because the case list needs a finished value.
         Bytes b = baseBytes();
         const Bytes again = baseBytes();
         b.insert(b.end(), again.begin(), again.end());
         return b;
       }()},
  });
}

// Every single-byte corruption of a small file: no crash; whatever decodes is a consistent
// preset list (encoding and decoding it again gives the same list).
TEST(PresetSurvival, CorruptedBytesNeverCrash) {
  const Bytes b = baseBytes();
  // The library and list-type strings are the writer's choice: changes there are not counted.
  std::vector<bool> identity(b.size(), false);
  // Changes inside these strings are still tried and must still survive the round trip; they are
  // just left out of the count.
  for (const std::string& text : {test::kLibraryName, test::kListTypeName}) {
    const auto at = std::search(b.begin(), b.end(), text.begin(), text.end()) - b.begin();
    // When the text is absent, the search yields the end and `at` equals the size. Stopping here
    // keeps fill_n from writing past the end of the flags.
    ASSERT_LT(size_t(at), b.size());
    std::fill_n(identity.begin() + at, text.size(), true);
  }
  // At most five changes are tried per byte, and the limit at the end is half of that. A decoder
  // that stopped checking some field would push the count up.
  size_t decoded = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    // The lowest, the highest, one bit changed at each end, and the next value, which wraps FF to
    // 00. An even byte gets the same value from the low bit as from the increment, and that change
    // then counts twice.
    for (uint8_t v : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t(b[i] ^ 0x01), uint8_t(b[i] ^ 0x80),
                      uint8_t(b[i] + 1)}) {
      if (v == b[i]) continue;
      Bytes m = b;
      m[i] = v;
      const auto list = decodePresetList(m);
      if (!list) continue;
      if (!identity[i]) ++decoded;
      // The damaged input need not come back byte for byte. Comparing the lists shows that what
      // was decoded is something the encoder can represent.
      EXPECT_EQ(decodePresetList(encodePresetList(*list)), list) << i;
    }
  }
  // Only changes to table values, the _version, name characters and harmless header ids
  // keep the file readable; most corruptions are rejected.
  EXPECT_LT(decoded, b.size() * 5 / 2);
}

}  // namespace
}  // namespace fw
