/*
 * Feeds byte streams to read() and checks either the Graph it returns or the error code and offset
 * it reports. Streams are built from Writer calls, wrapped by stream() or oneMember(), or from raw
 * bytes joined with cat() and i32(), which can also express malformed records. A stream is a
 * header naming the root id, then records, then MessageEnd, and the helpers keep that order. The
 * first group of tests covers accepted input; the second runs tables of bad streams through
 * expectErrors().
 */
#include "platform/nrbf/nrbf_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "platform/nrbf/nrbf_writer.h"

namespace fw::nrbf {
namespace {

using Bytes = std::vector<uint8_t>;

// A stream: the header with `root`, whatever `body` writes, then MessageEnd.
Bytes stream(const std::function<void(Writer&)>& body, int32_t root = 1) {
  // The body must define an object with the id given as root, or the read ends in
  // DanglingReference. It must not write its own header or MessageEnd, since both are added here.
  Writer w;
  w.header(root);
  body(w);
  w.messageEnd();
  return w.take();
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Least significant byte first, as the stream stores its integers. Going through uint32_t keeps
// the shifts free of sign extension: -3 becomes FD FF FF FF.
Bytes i32(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// Names object 1 as the root, so a stream that starts with these bytes has to define id 1 to be
// accepted.
const Bytes kHeader = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                       0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const Bytes kEnd = {0x0B};

// A class "C" (id 1) with one member `m` of the given type, then `value` as its value.
Bytes oneMember(const TypeInfo& type, const Bytes& value, const Bytes& after = {}) {
  // The value is given as raw bytes, so a test can put a record there that does not fit the
  // declared type. The bytes in `after` follow the finished class, at top level, which lets a test
  // define something the member has already referred to.
  Writer w;
  const MemberDecl m[] = {{"m", type}};
  w.systemClassWithMembersAndTypes(1, "C", m);
  return cat({kHeader, w.take(), value, after, kEnd});
}

// ---- what it accepts -----------------------------------------------------------------------

TEST(NrbfReader, StringRoot) {
  const auto r = read(stream([](Writer& w) { w.binaryObjectString(1, "hello"); }));
  ASSERT_TRUE(r.ok()) << describe(r.error.code);
  ASSERT_NE(r.graph.root(), nullptr);
  EXPECT_EQ(r.graph.root()->kind, Object::Kind::String);
  EXPECT_EQ(r.graph.root()->text, "hello");
  EXPECT_EQ(r.graph.headerId, -1);
}

TEST(NrbfReader, ForwardReferencesGapsAndAnyOrder) {
  // Both members name ids that have not appeared yet, and the strings then arrive in the opposite
  // order with wide gaps between the ids. References therefore cannot be resolved while they are
  // read, and ids cannot serve as array positions.
  const auto r = read(stream([](Writer& w) {
    const MemberDecl m[] = {{"a", TypeInfo::string()}, {"b", TypeInfo::object()}};
    w.systemClassWithMembersAndTypes(10, "Pair", m);
    w.memberReference(500);  // defined below
    w.memberReference(70);
    w.binaryObjectString(70, "seventy");
    w.binaryObjectString(500, "five hundred");
  }, 10));
  ASSERT_TRUE(r.ok()) << describe(r.error.code) << " at " << r.error.offset;
  const Object* root = r.graph.root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(r.graph.classOf(*root).name, "Pair");
  ASSERT_EQ(root->members.size(), 2u);
  EXPECT_EQ(r.graph.find(root->members[0].ref)->text, "five hundred");
  EXPECT_EQ(r.graph.find(root->members[1].ref)->text, "seventy");
}

TEST(NrbfReader, SharedObjectsAreADagNotACycle) {
  // The first member holds string 2 inline and the second points back to it. Reaching one object
  // by two paths must not count as a cycle; both members simply keep the same ref.
  const auto r = read(stream([](Writer& w) {
    const MemberDecl m[] = {{"a", TypeInfo::string()}, {"b", TypeInfo::string()}};
    w.systemClassWithMembersAndTypes(1, "Pair", m);
    w.binaryObjectString(2, "x");
    w.memberReference(2);
  }));
  ASSERT_TRUE(r.ok()) << describe(r.error.code);
  EXPECT_EQ(r.graph.root()->members[0].ref, 2);
  EXPECT_EQ(r.graph.root()->members[1].ref, 2);
}

TEST(NrbfReader, PrimitivesOfEveryType) {
  Writer w;
  const MemberDecl m[] = {
      {"bo", TypeInfo::primitiveOf(PrimitiveType::Boolean)},
      {"by", TypeInfo::primitiveOf(PrimitiveType::Byte)},
      {"ch", TypeInfo::primitiveOf(PrimitiveType::Char)},
      {"de", TypeInfo::primitiveOf(PrimitiveType::Decimal)},
      {"do", TypeInfo::primitiveOf(PrimitiveType::Double)},
      {"i16", TypeInfo::primitiveOf(PrimitiveType::Int16)},
      {"i32", TypeInfo::primitiveOf(PrimitiveType::Int32)},
      {"i64", TypeInfo::primitiveOf(PrimitiveType::Int64)},
      {"sb", TypeInfo::primitiveOf(PrimitiveType::SByte)},
      {"si", TypeInfo::primitiveOf(PrimitiveType::Single)},
      {"ts", TypeInfo::primitiveOf(PrimitiveType::TimeSpan)},
      {"dt", TypeInfo::primitiveOf(PrimitiveType::DateTime)},
      {"u16", TypeInfo::primitiveOf(PrimitiveType::UInt16)},
      {"u32", TypeInfo::primitiveOf(PrimitiveType::UInt32)},
      {"u64", TypeInfo::primitiveOf(PrimitiveType::UInt64)},
      {"obj", TypeInfo::object()},
  };
  w.systemClassWithMembersAndTypes(1, "All", m);
  // Class members carry no tags of their own here, so these values must stay in the order of the
  // declarations above. One value of the wrong width would shift the reading of those after it.
  const Bytes values = cat({{0x01}, {0xFE}, {0xE2, 0x82, 0xAC}, {0x04, '1', '.', '2', '5'},
                            {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, {0xFE, 0xFF}, i32(-3),
                            {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x80},
                            {0x00, 0x00, 0x80, 0x3F}, Bytes(8, 0x01), Bytes(8, 0x02),
                            {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, Bytes(8, 0xFF),
                            {0x08, 0x0E, 0x07, 0x00}});  // obj: MemberPrimitiveTyped UInt16 7
  const auto r = read(cat({kHeader, w.take(), values, kEnd}));
  ASSERT_TRUE(r.ok()) << describe(r.error.code) << " at " << r.error.offset;
  const auto& v = r.graph.root()->members;
  ASSERT_EQ(v.size(), 16u);
  EXPECT_EQ(v[0].bits, 1u);
  EXPECT_EQ(v[1].bits, 0xFEu);
  // Char is stored as UTF-8 and kept as its code point: the three bytes E2 82 AC become 0x20AC.
  EXPECT_EQ(v[2].bits, 0x20ACu);  // the euro sign's code point
  // A decimal does not fit the 64 bits of a value, so the bits hold an index into the graph's
  // decimals, where its text is kept.
  EXPECT_EQ(r.graph.decimals[v[3].bits], "1.25");
  EXPECT_EQ(v[4].bits, 0x3FF0000000000000u);
  // Signed types are sign-extended to 64 bits: the Int16 bytes FE FF read as -2 and, below, the
  // SByte byte 80 reads as -128. The unsigned ones stay zero-extended, so UInt32 FF FF FF FF gives
  // 0xFFFFFFFF.
  EXPECT_EQ(static_cast<int64_t>(v[5].bits), -2);
  EXPECT_EQ(v[6].asInt32(), -3);
  EXPECT_TRUE(v[6].isInt32());
  EXPECT_EQ(static_cast<int64_t>(v[7].bits), -1);
  EXPECT_EQ(static_cast<int64_t>(v[8].bits), -128);
  // Floating-point values keep their raw bit pattern instead of being converted; this one is 1.0f,
  // and v[4] above is 1.0 as a double.
  EXPECT_EQ(v[9].bits, 0x3F800000u);
  EXPECT_EQ(v[13].bits, 0xFFFFFFFFu);
  EXPECT_EQ(v[14].bits, ~uint64_t{0});
  // The member was declared as object, so its type comes from the typed primitive record in the
  // stream and not from the declaration.
  EXPECT_EQ(v[15].primitive, PrimitiveType::UInt16);
  EXPECT_EQ(v[15].bits, 7u);
}

TEST(NrbfReader, RecordsWithoutMemberTypesAndSingleArrays) {
  // ClassWithMembers (no types: every value is a record), ArraySinglePrimitive,
  // ArraySingleObject with inline records and null runs, ArraySingleString.
  const Bytes b = cat({kHeader,
                       {0x0C}, i32(2), {0x01, 'L'},                              // library 2
                       {0x03}, i32(1), {0x01, 'K'}, i32(3), {0x01, 'p', 0x01, 'q', 0x01, 'r'},
                       i32(2),                                                  // library id
                       {0x08, 0x08}, i32(42),                                   // p: typed Int32
                       {0x09}, i32(3),                                          // q: -> 3
                       {0x0F}, i32(4), i32(3), {0x02, 0x0A, 0x0B, 0x0C},         // r: byte[3]
                       {0x10}, i32(3), i32(6),                                  // object[6]
                       {0x06}, i32(5), {0x01, 'z'},                             // [0] string
                       {0x0D, 0x02},                                            // [1..2] null
                       {0x11}, i32(6), i32(2), {0x0A, 0x09}, i32(5),            // [3] string[2]
                       {0x0E}, i32(2),                                          // [4..5] null
                       kEnd});
  const auto r = read(b);
  ASSERT_TRUE(r.ok()) << describe(r.error.code) << " at " << r.error.offset;
  const Graph& g = r.graph;
  // With no types in the class record, the reader cannot expect bare primitives, so p has to
  // arrive as a typed record even though it is a plain Int32.
  EXPECT_FALSE(g.classOf(*g.root()).hasMemberTypes);
  EXPECT_EQ(g.root()->members[0].asInt32(), 42);
  const Object* bytes = g.find(g.root()->members[2].ref);
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(bytes->elements.size(), 3u);
  EXPECT_EQ(bytes->elements[2].value.bits, 0x0Cu);
  const Object* objs = g.find(3);
  ASSERT_NE(objs, nullptr);
  // elementCount is the declared length, nulls included, while elements lists just the occupied
  // slots. Each entry therefore needs its own index: the string sits at 0, the run covers 1 and 2,
  // and the string array lands at 3. Code walking this list must use index, not the position in
  // the list.
  EXPECT_EQ(objs->elementCount, 6u);
  ASSERT_EQ(objs->elements.size(), 2u);  // only the non-null elements
  EXPECT_EQ(objs->elements[0].index, 0u);
  EXPECT_EQ(objs->elements[1].index, 3u);
  EXPECT_EQ(g.find(6)->elements[0].index, 1u);  // string[2]: [0] null, [1] -> 5
}

TEST(NrbfReader, OffsetShapesKeepTheirLowerBounds) {
  // Rank 2 is followed by the lengths 2 and 3, then by one lower bound per dimension, -1 and 10.
  // The bounds move the indices but not the count, so 2 * 3 = 6 bytes of data follow.
  const Bytes b = cat({kHeader, {0x07}, i32(1), {0x05}, i32(2), i32(2), i32(3), i32(-1), i32(10),
                       {0x00, 0x02}, Bytes(6, 0x07), kEnd});
  const auto r = read(b);
  ASSERT_TRUE(r.ok()) << describe(r.error.code) << " at " << r.error.offset;
  EXPECT_EQ(r.graph.root()->lowerBounds, (std::vector<int32_t>{-1, 10}));
  EXPECT_EQ(r.graph.root()->elementCount, 6u);
}

TEST(NrbfReader, NegativeIdOfAnUnreferencedObject) {
  // A negative id is accepted on an object that nothing points to. A reference to a negative id is
  // a different matter and gives BadId, as the Ids test shows.
  EXPECT_TRUE(read(stream([](Writer& w) {
                w.binaryObjectString(1, "root");
                w.binaryObjectString(-7, "other");
              })).ok());
}

TEST(NrbfReader, HugeNullRunIsCheap) {
  // An array of 2^31 - 1 slots written in 13 bytes: no element storage is allocated for nulls.
  const Bytes b = cat({kHeader, {0x10}, i32(1), i32(INT32_MAX), {0x0E}, i32(INT32_MAX), kEnd});
  const auto r = read(b);
  ASSERT_TRUE(r.ok()) << describe(r.error.code);
  EXPECT_EQ(r.graph.root()->elementCount, uint32_t(INT32_MAX));
  EXPECT_TRUE(r.graph.root()->elements.empty());
}

TEST(NrbfReader, DeepNestingIsIterative) {
  // 200 000 arrays, each the only element of the one before: far deeper than a recursive
  // parser's stack would allow. With a depth bound it is refused, without it read.
  Bytes b = kHeader;
  // Each record opens an array of length 1 and leaves its slot open, so the next record becomes
  // that element and sits one level deeper.
  for (int32_t id = 1; id <= 200000; ++id) {
    const Bytes rec = cat({{0x10}, i32(id), i32(1)});
    b.insert(b.end(), rec.begin(), rec.end());
  }
  // A null fills the innermost slot, which completes the whole chain at once; the byte after it is
  // MessageEnd.
  b.push_back(0x0A);
  b.push_back(0x0B);
  EXPECT_EQ(read(b).error.code, ErrorCode::TooDeep);
  Limits unbounded;
  // Just the depth bound is raised. The other limits keep their defaults, so those have to admit
  // 200 000 objects, and the TooDeep above comes from nesting alone.
  unbounded.maxDepth = 1u << 30;
  const auto r = read(b, unbounded);
  ASSERT_TRUE(r.ok()) << describe(r.error.code);
  EXPECT_EQ(r.graph.objects.size(), 200000u);
}

TEST(NrbfReader, CyclesWhenAllowed) {
  // Object 1 has a member that refers to object 1, the smallest possible cycle. The same bytes
  // fail or pass depending on allowCycles.
  const Bytes b = oneMember(TypeInfo::object(), cat({{0x09}, i32(1)}));
  EXPECT_EQ(read(b).error.code, ErrorCode::Cycle);
  Limits cyclic;
  cyclic.allowCycles = true;
  EXPECT_TRUE(read(b, cyclic).ok());
}

TEST(NrbfReader, Utf8Validation) {
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("plain"));
  // These sit on the edges of the valid ranges: the lowest and highest two-byte characters, the
  // lowest three-byte one, the characters on either side of the surrogate gap, and the lowest and
  // highest four-byte ones, ending at U+10FFFF.
  EXPECT_TRUE(isValidUtf8("\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80"
                          "\xF4\x8F\xBF\xBF"));
  // In order: continuation bytes with no lead, overlong forms of two and three bytes, surrogates,
  // overlong four-byte forms, values above U+10FFFF, lead bytes that UTF-8 never uses, sequences
  // cut short, and leads followed by something that is not a continuation byte. None contains a
  // zero byte, so passing them as C strings loses nothing.
  for (const char* bad : {"\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF",
                          "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF",
                          "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFE", "\xFF", "\xC2",
                          "\xE2\x82", "\xF0\x9F\x8E", "\xC2\x41", "\xE2\x28\xA1"}) {
    EXPECT_FALSE(isValidUtf8(bad)) << bad;
  }
}

// ---- what it rejects, grouped by fault, each with the error it must report ---------------

struct Bad {
  // Printed when a case fails, since the cases of one table share a single test.
  const char* what;
  Bytes bytes;
  ErrorCode code;
};

// The limits apply to the whole table, so a case that needs different ones belongs in a separate
// call. The checks are EXPECTs, which lets the remaining cases run after one has failed.
void expectErrors(const std::vector<Bad>& cases, const Limits& limits = {}) {
  for (const auto& c : cases) {
    const auto r = read(c.bytes, limits);
    EXPECT_EQ(r.error.code, c.code)
        << c.what << ": got \"" << describe(r.error.code) << "\" at " << r.error.offset;
    // An offset equal to the size is allowed, because a fault may be noticed just past the last
    // byte.
    EXPECT_LE(r.error.offset, c.bytes.size()) << c.what;
  }
}

// The smallest accepted stream used here, a root string with the text "ok". Other tests copy it
// and damage one spot, or append to it.
const Bytes kValid = cat({kHeader, {0x06}, i32(1), {0x02, 'o', 'k'}, kEnd});

TEST(NrbfReaderRejects, EveryPrefix) {
  const Bytes full = oneMember(TypeInfo::string(), cat({{0x06}, i32(2), {0x01, 'x'}}));
  // Makes sure the complete stream is good, so that a failure below can come from the cut alone.
  ASSERT_TRUE(read(full).ok());
  // Starts at 0 to include empty input and stops one short of the full size, so the longest prefix
  // lacks just MessageEnd.
  for (size_t n = 0; n < full.size(); ++n) {
    // Cut inside a string's bytes, the declared length no longer fits: BadLength.
    const ErrorCode code = read(std::span(full.data(), n)).error.code;
    EXPECT_TRUE(code == ErrorCode::Truncated || code == ErrorCode::BadLength) << n;
  }
}

TEST(NrbfReaderRejects, Headers) {
  // Offset 9 is the low byte of the major version and offset 13 that of the minor one. Changing a
  // single byte leaves the rest of the stream valid.
  Bytes major = kValid;
  major[9] = 2;
  Bytes minor = kValid;
  minor[13] = 1;
  expectErrors({
      {"no header", cat({{0x06}, i32(1), {0x00}, kEnd}), ErrorCode::BadHeader},
      {"major version 2", major, ErrorCode::BadHeader},
      {"minor version 1", minor, ErrorCode::BadHeader},
      {"second header", cat({kHeader, kHeader, {0x06}, i32(1), {0x00}, kEnd}),
       ErrorCode::BadHeader},
      {"header as a member value", oneMember(TypeInfo::object(), kHeader),
       ErrorCode::UnexpectedRecord},
      {"root undefined", cat({kHeader, kEnd}), ErrorCode::DanglingReference},
  });
}

TEST(NrbfReaderRejects, RecordTypes) {
  // Three codes are told apart. UnknownRecord is for a type byte with no meaning, wherever it
  // appears; UnsupportedRecord is for the method call and return records; UnexpectedRecord is for
  // a known record in a place that does not allow it. The string given for a class member also
  // names library 2, which is never defined, yet the wrong record is what gets reported.
  expectErrors({
      {"type 18", cat({kHeader, {0x12}, kEnd}), ErrorCode::UnknownRecord},
      {"type 255", cat({kHeader, {0xFF}, kEnd}), ErrorCode::UnknownRecord},
      {"method call", cat({kHeader, {0x15}, kEnd}), ErrorCode::UnsupportedRecord},
      {"method return", cat({kHeader, {0x16}, kEnd}), ErrorCode::UnsupportedRecord},
      {"reference at top level", cat({kHeader, {0x09}, i32(1), kEnd}),
       ErrorCode::UnexpectedRecord},
      {"null at top level", cat({kHeader, {0x0A}, kEnd}), ErrorCode::UnexpectedRecord},
      {"null run as a member", oneMember(TypeInfo::object(), {0x0D, 0x01}),
       ErrorCode::UnexpectedRecord},
      {"MessageEnd as a member", oneMember(TypeInfo::object(), {0x0B}),
       ErrorCode::UnexpectedRecord},
      {"string for a class member", oneMember(TypeInfo::classIn("X", 2), cat({{0x06}, i32(2),
                                                                              {0x00}})),
       ErrorCode::UnexpectedRecord},
      {"class for a string member",
       oneMember(TypeInfo::string(), cat({{0x01}, i32(2), i32(1)})), ErrorCode::UnexpectedRecord},
      {"typed primitive for a string member",
       oneMember(TypeInfo::string(), cat({{0x08, 0x08}, i32(1)})), ErrorCode::UnexpectedRecord},
      {"unknown type as a member", oneMember(TypeInfo::object(), {0x30}),
       ErrorCode::UnknownRecord},
  });
}

TEST(NrbfReaderRejects, Lengths) {
  // Takes the length prefix as raw bytes together with the text, so the two can disagree: 10
  // announces 16 bytes while just 'a' and MessageEnd are left.
  auto str = [](const Bytes& prefixAndText) {
    return cat({kHeader, {0x06}, i32(1), prefixAndText, kEnd});
  };
  // Starts right after the array's id, leaving shape, rank, lengths and element type to the case.
  auto arr = [](const Bytes& afterId) { return cat({kHeader, {0x07}, i32(1), afterId, kEnd}); };
  // String lengths use 7 bits per byte, so four bytes give 28 bits and the fifth may add three
  // more: 07 reaches 2^31 - 1, while 08 would set bit 31. Array lengths are multiplied, and 65536
  // * 65536 = 2^32 would wrap to 0 in 32 bits and pass as an empty array. A lower bound of
  // INT32_MAX with length 2 would put the last index at INT32_MAX + 1. Ten by six Int32 values
  // need 240 bytes that are not there.
  expectErrors({
      {"string past the end", str({0x10, 'a'}), ErrorCode::BadLength},
      {"string of 2^31 - 1", str({0xFF, 0xFF, 0xFF, 0xFF, 0x07}), ErrorCode::BadLength},
      {"5th length byte 08", str({0x80, 0x80, 0x80, 0x80, 0x08}), ErrorCode::BadLength},
      {"5th length byte FF", str({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), ErrorCode::BadLength},
      {"member count -1", cat({kHeader, {0x04}, i32(1), {0x01, 'C'}, i32(-1), kEnd}),
       ErrorCode::BadLength},
      {"member count past the end", cat({kHeader, {0x04}, i32(1), {0x01, 'C'}, i32(1000), kEnd}),
       ErrorCode::BadLength},
      {"single array length -1", cat({kHeader, {0x10}, i32(1), i32(-1), kEnd}),
       ErrorCode::BadLength},
      {"primitive array past the end",
       cat({kHeader, {0x0F}, i32(1), i32(1000), {0x08}, kEnd}), ErrorCode::BadLength},
      {"primitive array of 2^31 - 1 bytes",
       cat({kHeader, {0x0F}, i32(1), i32(INT32_MAX), {0x02}, kEnd}), ErrorCode::BadLength},
      {"rank 0", arr(cat({{0x02}, i32(0), {0x00, 0x08}})), ErrorCode::BadLength},
      {"rank -1", arr(cat({{0x02}, i32(-1), {0x00, 0x08}})), ErrorCode::BadLength},
      {"rank 33", arr(cat({{0x02}, i32(33)})), ErrorCode::BadLength},
      {"rank 2 for Single", arr(cat({{0x00}, i32(2), i32(1), i32(1), {0x00, 0x08}})),
       ErrorCode::BadLength},
      {"negative length", arr(cat({{0x02}, i32(2), i32(3), i32(-3), {0x00, 0x08}})),
       ErrorCode::BadLength},
      {"lengths overflow", arr(cat({{0x02}, i32(2), i32(65536), i32(65536), {0x00, 0x08}})),
       ErrorCode::BadLength},
      {"32 lengths of 2^31 - 1",
       [&] {
         // The product of these lengths is far beyond 64 bits as well, so a wider integer alone
         // does not help and the overflow must be caught while multiplying. No element type
         // follows the lengths, so the error has to be raised before one is read.
         Bytes b = cat({{0x02}, i32(32)});
         for (int i = 0; i < 32; ++i) b = cat({b, i32(INT32_MAX)});
         return arr(b);
       }(),
       ErrorCode::BadLength},
      {"lower bound overflows", arr(cat({{0x03}, i32(1), i32(2), i32(INT32_MAX), {0x00, 0x08}})),
       ErrorCode::BadLength},
      {"ints past the end", arr(cat({{0x02}, i32(2), i32(10), i32(6), {0x00, 0x08}})),
       ErrorCode::BadLength},
  });
}

TEST(NrbfReaderRejects, TypesAndUtf8) {
  auto str = [](const Bytes& text) {
    // The length goes into a single byte, which works as a prefix for texts under 128 bytes. It
    // matches the text here, so the text itself is the fault.
    return cat({kHeader, {0x06}, i32(1), {uint8_t(text.size())}, text, kEnd});
  };
  // A class with one member whose type bytes are supplied raw: the binary type, followed by a
  // primitive type where the binary type needs one, as with 00 and 07. No value follows, so the
  // type must be refused while the declaration is read.
  auto member = [](const Bytes& typeBytes) {
    return cat({kHeader, {0x04}, i32(1), {0x01, 'C'}, i32(1), {0x01, 'm'}, typeBytes, kEnd});
  };
  // Names and Char values pass through the same UTF-8 rule as string objects. Primitive types 17
  // and 18 are refused both in a declaration and in a typed record, so a check in one of the two
  // places would not be enough.
  expectErrors({
      {"overlong", str({0xC0, 0x80}), ErrorCode::BadUtf8},
      {"surrogate", str({0xED, 0xA0, 0x80}), ErrorCode::BadUtf8},
      {"cut sequence", str({'a', 0xE2, 0x82}), ErrorCode::BadUtf8},
      {"class name", cat({kHeader, {0x04}, i32(1), {0x01, 0xFF}, i32(0), kEnd}),
       ErrorCode::BadUtf8},
      {"Char not UTF-8", oneMember(TypeInfo::primitiveOf(PrimitiveType::Char), {0xC0, 0x80}),
       ErrorCode::BadUtf8},
      {"binary type 8", member({0x08}), ErrorCode::BadType},
      {"primitive type 0", member({0x00, 0x00}), ErrorCode::BadType},
      {"primitive type 4", member({0x00, 0x04}), ErrorCode::BadType},
      {"primitive type 17 (Null)", member({0x00, 0x11}), ErrorCode::BadType},
      {"primitive type 18 (String)", member({0x07, 0x12}), ErrorCode::BadType},
      {"typed member of type 18", oneMember(TypeInfo::object(), {0x08, 0x12, 0x00}),
       ErrorCode::BadType},
      {"array shape 6", cat({kHeader, {0x07}, i32(1), {0x06}, i32(1), i32(0), {0x02}, kEnd}),
       ErrorCode::BadType},
      {"array element type 9", cat({kHeader, {0x07}, i32(1), {0x00}, i32(1), i32(0), {0x09},
                                    kEnd}),
       ErrorCode::BadType},
  });
}

TEST(NrbfReaderRejects, Ids) {
  // Returns a bare string record with no header or MessageEnd, so several can be joined in one
  // stream.
  const auto s = [](int32_t id, const char* text) {
    Writer w;
    w.binaryObjectString(id, text);
    return w.take();
  };
  // Libraries and objects share one id space, which is why a library 1 and a string 1 collide. An
  // id with no definition gives DanglingReference, and one that names the wrong sort of thing
  // gives WrongIdKind. A class's library id is the exception: it gives UndefinedLibrary even when
  // the id belongs to an object. In the reference to a library, the library comes after the class,
  // so the kind can be judged only once later records have been read.
  expectErrors({
      {"object id 0", cat({kHeader, s(0, "a"), kEnd}), ErrorCode::BadId},
      {"library id 0", cat({kHeader, {0x0C}, i32(0), {0x00}, s(1, "a"), kEnd}),
       ErrorCode::BadId},
      {"library id -1", cat({kHeader, {0x0C}, i32(-1), {0x00}, s(1, "a"), kEnd}),
       ErrorCode::BadId},
      {"reference to 0", oneMember(TypeInfo::object(), cat({{0x09}, i32(0)})), ErrorCode::BadId},
      {"reference to -2", oneMember(TypeInfo::object(), cat({{0x09}, i32(-2)})),
       ErrorCode::BadId},
      {"string twice", cat({kHeader, s(1, "a"), s(1, "b"), kEnd}), ErrorCode::DuplicateId},
      {"library and object share an id", cat({kHeader, {0x0C}, i32(1), {0x00}, s(1, "a"), kEnd}),
       ErrorCode::DuplicateId},
      {"library twice", cat({kHeader, {0x0C}, i32(2), {0x00}, {0x0C}, i32(2), {0x00}, s(1, "a"),
                             kEnd}),
       ErrorCode::DuplicateId},
      {"inline object reuses its parent's id",
       oneMember(TypeInfo::object(), cat({{0x06}, i32(1), {0x00}})), ErrorCode::DuplicateId},
      {"dangling reference", oneMember(TypeInfo::object(), cat({{0x09}, i32(9)})),
       ErrorCode::DanglingReference},
      {"root undefined", cat({kHeader, s(2, "a"), kEnd}), ErrorCode::DanglingReference},
      {"metadata undefined", cat({kHeader, {0x01}, i32(1), i32(5), kEnd}),
       ErrorCode::DanglingReference},
      {"metadata is a string", cat({kHeader, s(2, "a"), {0x01}, i32(1), i32(2), kEnd}),
       ErrorCode::WrongIdKind},
      {"metadata is a library", cat({kHeader, {0x0C}, i32(2), {0x00}, {0x01}, i32(1), i32(2),
                                     kEnd}),
       ErrorCode::WrongIdKind},
      {"reference to a library",
       oneMember(TypeInfo::object(), cat({{0x09}, i32(2)}), cat({{0x0C}, i32(2), {0x00}})),
       ErrorCode::WrongIdKind},
      {"root is a library", cat({kHeader, {0x0C}, i32(1), {0x00}, kEnd}),
       ErrorCode::WrongIdKind},
      {"class in an undefined library",
       cat({kHeader, {0x05}, i32(1), {0x01, 'C'}, i32(0), i32(7), kEnd}),
       ErrorCode::UndefinedLibrary},
      {"member type in an undefined library", oneMember(TypeInfo::classIn("X", 7), {0x0A}),
       ErrorCode::UndefinedLibrary},
      {"library id that names an object",
       cat({kHeader, {0x05}, i32(1), {0x01, 'C'}, i32(0), i32(1), kEnd}),
       ErrorCode::UndefinedLibrary},
  });
}

TEST(NrbfReaderRejects, NullRuns) {
  // n is the array's declared length and the elements are raw, so the two can be made to disagree.
  auto objs = [](uint32_t n, const Bytes& elements) {
    return cat({kHeader, {0x10}, i32(1), i32(static_cast<int32_t>(n)), elements, kEnd});
  };
  // The short form 0D has a one-byte count, the long form 0E a four-byte one. After each zero
  // count a run of 3 would fill the array exactly, so the zero itself must be refused. The slots
  // already used count too: one null and then a run of 3 make 4 in an array of 3.
  expectErrors({
      {"0D 00", objs(3, {0x0D, 0x00, 0x0D, 0x03}), ErrorCode::BadNullRun},
      {"0E 0", objs(3, cat({{0x0E}, i32(0), {0x0D, 0x03}})), ErrorCode::BadNullRun},
      {"0E -1", objs(3, cat({{0x0E}, i32(-1)})), ErrorCode::BadNullRun},
      {"0D past the end", objs(3, {0x0A, 0x0D, 0x03}), ErrorCode::BadNullRun},
      {"0E past the end", objs(300, cat({{0x0E}, i32(301)})), ErrorCode::BadNullRun},
      {"0E INT32_MAX past the end", objs(5, cat({{0x0E}, i32(INT32_MAX)})),
       ErrorCode::BadNullRun},
  });
}

TEST(NrbfReaderRejects, Cycles) {
  // Shared by the two Writer cases below, which capture it by reference; object 1 defines the
  // class and later objects reuse it by id.
  const MemberDecl one[] = {{"next", TypeInfo::object()}};
  expectErrors({
      {"object refers to itself", oneMember(TypeInfo::object(), cat({{0x09}, i32(1)})),
       ErrorCode::Cycle},
      {"two objects refer to each other", stream([&](Writer& w) {
         w.systemClassWithMembersAndTypes(1, "N", one);
         w.memberReference(2);
         // Object 2 takes its member list from object 1, so just its value follows: the reference
         // that closes the loop.
         w.classWithId(2, 1);
         w.memberReference(1);
       }),
       ErrorCode::Cycle},
      {"array holds itself", cat({kHeader, {0x10}, i32(1), i32(1), {0x09}, i32(1), kEnd}),
       ErrorCode::Cycle},
      {"cycle through 100 000 objects", stream([&](Writer& w) {
         w.systemClassWithMembersAndTypes(1, "N", one);
         w.memberReference(2);
         for (int32_t id = 2; id <= 100000; ++id) {
           w.classWithId(id, 1);
           // Each object points to the next and the last one back to 1. The objects stand side by
           // side at top level, so the nesting limit does not stop them, and a recursive search
           // would need a stack frame for each of the 100 000 steps.
           w.memberReference(id == 100000 ? 1 : id + 1);
         }
       }),
       ErrorCode::Cycle},
  });
}

TEST(NrbfReaderRejects, TrailingBytes) {
  // The first MessageEnd closes the stream, and even a complete second stream behind it is refused
  // instead of ignored.
  expectErrors({
      {"one byte", cat({kValid, {0x00}}), ErrorCode::TrailingBytes},
      {"second MessageEnd", cat({kValid, kEnd}), ErrorCode::TrailingBytes},
      {"second stream", cat({kValid, kValid}), ErrorCode::TrailingBytes},
  });
}

TEST(NrbfReaderRejects, Limits) {
  // Each case goes one over a single limit and stays within those checked before it: 65 bytes
  // against 64, 4 objects against 3, 11 values against 10, 3 nested arrays against 2. The last
  // three streams are under 64 bytes, so the size limit cannot hide them.
  Limits small;
  small.maxInputBytes = 64;
  small.maxObjects = 3;
  small.maxValues = 10;
  small.maxDepth = 2;
  Bytes manyStrings = kHeader;
  // Four empty strings with different ids, so the fourth breaks the object limit and not the rule
  // against duplicates.
  for (int32_t id = 1; id <= 4; ++id) manyStrings = cat({manyStrings, {0x06}, i32(id), {0x00}});
  manyStrings.push_back(0x0B);
  expectErrors(
      {
          {"too large", Bytes(65, 0x00), ErrorCode::InputTooLarge},
          {"too many objects", manyStrings, ErrorCode::TooManyObjects},
          {"too many values", cat({kHeader, {0x0F}, i32(1), i32(11), {0x02}, Bytes(11, 0), kEnd}),
           ErrorCode::TooManyValues},
          {"too deep",
           cat({kHeader, {0x10}, i32(1), i32(1), {0x10}, i32(2), i32(1), {0x10}, i32(3), i32(1),
                {0x0A}, kEnd}),
           ErrorCode::TooDeep},
      },
      small);
}

TEST(NrbfReaderRejects, MillionsOfTinyRecords) {
  // 1.1 million 6-byte strings: more objects than the default limit (2^18) allows.
  Bytes b = kHeader;
  // Six bytes per string and one for MessageEnd, reserved up front so the buffer does not grow
  // again and again.
  b.reserve(b.size() + 6 * 1'100'000 + 1);
  for (int32_t id = 1; id <= 1'100'000; ++id) {
    const Bytes rec = cat({{0x06}, i32(id), {0x00}});
    b.insert(b.end(), rec.begin(), rec.end());
  }
  b.push_back(0x0B);
  EXPECT_EQ(read(b).error.code, ErrorCode::TooManyObjects);
  // 3 million one-byte null records in an object array are read, not stored.
  Bytes nulls = cat({kHeader, {0x10}, i32(1), i32(3'000'000)});
  // Single nulls, unlike a run, cost one byte each in the input, but they must leave the element
  // list just as empty.
  nulls.insert(nulls.end(), 3'000'000, 0x0A);
  nulls.push_back(0x0B);
  const auto r = read(nulls);
  ASSERT_TRUE(r.ok()) << describe(r.error.code);
  EXPECT_TRUE(r.graph.root()->elements.empty());
}

}  // namespace
}  // namespace fw::nrbf
