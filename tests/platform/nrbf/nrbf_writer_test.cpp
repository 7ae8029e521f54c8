/*
 * Pins down the exact bytes that Writer produces for strings, integers, null runs, class records
 * and arrays. A test calls record methods on a Writer and compares the buffer handed back by
 * take() with a byte list written out by hand. take() also starts the buffer afresh, so a test may
 * reuse its Writer and compare only the records written since. Ids passed to the record methods
 * come out as given; newId() is a separate counter for callers that need fresh ones.
 */
#include "platform/nrbf/nrbf_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace fw::nrbf {
namespace {

using Bytes = std::vector<uint8_t>;

// Keeps only the length prefix: the payload is one byte per 'a', so cutting length bytes off the
// end leaves what was written before it.
Bytes prefixOf(size_t length) {
  Writer w;
  w.lengthPrefixedString(std::string(length, 'a'));
  Bytes b = w.take();
  b.resize(b.size() - length);
  return b;
}

TEST(NrbfWriter, LengthPrefixIsSevenBitLowFirst) {
  EXPECT_EQ(prefixOf(0), (Bytes{0x00}));
  EXPECT_EQ(prefixOf(1), (Bytes{0x01}));
  EXPECT_EQ(prefixOf(127), (Bytes{0x7F}));
  EXPECT_EQ(prefixOf(128), (Bytes{0x80, 0x01}));
  // 200 is 1 * 128 + 72: the low seven bits 0x48 go first with the high bit set to say more
  // follows, giving 0xC8, then 0x01.
  EXPECT_EQ(prefixOf(200), (Bytes{0xC8, 0x01}));
  EXPECT_EQ(prefixOf(16383), (Bytes{0xFF, 0x7F}));
  EXPECT_EQ(prefixOf(16384), (Bytes{0x80, 0x80, 0x01}));
  EXPECT_EQ(prefixOf(2097152), (Bytes{0x80, 0x80, 0x80, 0x01}));
}

TEST(NrbfWriter, IntegersAreLittleEndian) {
  Writer w;
  w.int32(0x12345678);
  w.int32(-2);
  EXPECT_EQ(w.take(), (Bytes{0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(NrbfWriter, OneIdCounterFromOne) {
  Writer w;
  EXPECT_EQ(w.newId(), 1);
  EXPECT_EQ(w.newId(), 2);
  EXPECT_EQ(w.newId(), 3);
}

TEST(NrbfWriter, HeaderAndSimpleRecords) {
  Writer w;
  w.header(1);
  w.binaryLibrary(2, "L");
  w.binaryObjectString(3, "hi");
  w.memberReference(3);
  w.classWithId(4, 1);
  w.messageEnd();
  EXPECT_EQ(w.take(), (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // header
                             0x0C, 0x02, 0x00, 0x00, 0x00, 0x01, 'L',                     // library
                             0x06, 0x03, 0x00, 0x00, 0x00, 0x02, 'h', 'i',                // string
                             0x09, 0x03, 0x00, 0x00, 0x00,                                // ref
                             0x01, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,        // class
                             0x0B}));
}

TEST(NrbfWriter, NullRunsPickTheShortestRecord) {
  auto run = [](int32_t n) {
    Writer w;
    // Counts of zero or below write nothing, 1 has its own bare record, up to 255 fit a one-byte
    // count, and 256 is the first to need the int32 form.
    w.nullRun(n);
    return w.take();
  };
  EXPECT_EQ(run(0), Bytes{});
  EXPECT_EQ(run(-5), Bytes{});
  EXPECT_EQ(run(1), (Bytes{0x0A}));
  EXPECT_EQ(run(2), (Bytes{0x0D, 0x02}));
  EXPECT_EQ(run(255), (Bytes{0x0D, 0xFF}));
  EXPECT_EQ(run(256), (Bytes{0x0E, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(run(70000), (Bytes{0x0E, 0x70, 0x11, 0x01, 0x00}));
}

TEST(NrbfWriter, ClassRecordsWithMemberTypes) {
  Writer w;
  // The names are written together, then one type byte per member, then extra data only for types
  // that need it, so b and f add nothing there.
  const MemberDecl members[] = {
      {"a", TypeInfo::primitiveOf(PrimitiveType::Int32)},
      {"b", TypeInfo::string()},
      {"c", TypeInfo::systemClass("S")},
      {"d", TypeInfo::classIn("C", 7)},
      {"e", TypeInfo::primitiveArrayOf(PrimitiveType::Byte)},
      {"f", TypeInfo::object()},
  };
  w.classWithMembersAndTypes(5, "K", members, 7);
  EXPECT_EQ(w.take(), (Bytes{0x05, 0x05, 0x00, 0x00, 0x00, 0x01, 'K', 0x06, 0x00, 0x00, 0x00,
                             0x01, 'a', 0x01, 'b', 0x01, 'c', 0x01, 'd', 0x01, 'e', 0x01, 'f',
                             0x00, 0x01, 0x03, 0x04, 0x07, 0x02,   // binary types
                             0x08,                                  // a: Int32
                             0x01, 'S',                             // c: system class name
                             0x01, 'C', 0x07, 0x00, 0x00, 0x00,     // d: class and library
                             0x02,                                  // e: Byte
                             0x07, 0x00, 0x00, 0x00}));             // library id
  // One member despite the variable's name; the system class record ends after the member data,
  // with no library id.
  const MemberDecl none[] = {{"x", TypeInfo::primitiveOf(PrimitiveType::Int64)}};
  w.systemClassWithMembersAndTypes(1, "S", none);
  EXPECT_EQ(w.take(), (Bytes{0x04, 0x01, 0x00, 0x00, 0x00, 0x01, 'S', 0x01, 0x00, 0x00, 0x00,
                             0x01, 'x', 0x00, 0x09}));
}

TEST(NrbfWriter, Arrays) {
  Writer w;
  w.binaryArraySingle(3, 4, TypeInfo::classIn("E", 2));
  EXPECT_EQ(w.take(), (Bytes{0x07, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04,
                             0x00, 0x00, 0x00, 0x04, 0x01, 'E', 0x02, 0x00, 0x00, 0x00}));
  // The rank is the number of lengths, here 2, and the lengths follow it in order.
  const int32_t lengths[] = {10, 6};
  w.binaryArrayRectangular(6, lengths, TypeInfo::primitiveOf(PrimitiveType::Int32));
  EXPECT_EQ(w.take(), (Bytes{0x07, 0x06, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x0A,
                             0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x08}));
}

}  // namespace
}  // namespace fw::nrbf
