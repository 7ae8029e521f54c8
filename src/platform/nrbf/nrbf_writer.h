#pragma once
// A writer of MS-NRBF streams: one method per record, little endian, 7-bit length prefixes.
//
// The writer does not build or check an object graph: the caller emits the records in stream
// order and the member values of a class record right after it, as the format lays them out.
// Ids come from one counter (newId()) shared by objects and libraries, starting at 1.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/nrbf/nrbf_types.h"

namespace fw::nrbf {

struct MemberDecl {
  std::string_view name;
  TypeInfo type;
};

class Writer {
 public:
  // The next id of the stream's one counter (1, 2, 3 ...).
  int32_t newId() { return nextId_++; }

  // SerializedStreamHeader: version 1.0.
  void header(int32_t rootId, int32_t headerId = -1);
  void binaryLibrary(int32_t libraryId, std::string_view name);
  // Class records with member names and types; the member values follow, written by the caller.
  void systemClassWithMembersAndTypes(int32_t objectId, std::string_view className,
                                      std::span<const MemberDecl> members);
  void classWithMembersAndTypes(int32_t objectId, std::string_view className,
                                std::span<const MemberDecl> members, int32_t libraryId);
  void classWithId(int32_t objectId, int32_t metadataId);
  void binaryObjectString(int32_t objectId, std::string_view utf8);
  // BinaryArray of shape Single (rank 1) and Rectangular (rank = lengths.size()); elements follow.
  void binaryArraySingle(int32_t objectId, int32_t length, const TypeInfo& elementType);
  void binaryArrayRectangular(int32_t objectId, std::span<const int32_t> lengths,
                              const TypeInfo& elementType);
  void memberReference(int32_t idRef);
  void objectNull();
  void objectNullMultiple256(uint8_t count);
  void objectNullMultiple(int32_t count);
  // `count` nulls in a row as the reference writer writes them: nothing for 0, ObjectNull for 1,
  // ObjectNullMultiple256 for 2 to 255, ObjectNullMultiple for 256 and more.
  void nullRun(int32_t count);
  void messageEnd();

  // Untyped primitive values (member values of Primitive members, primitive array elements).
  void int32(int32_t v);
  void byte(uint8_t v) { out_.push_back(v); }
  // LengthPrefixedString.
  void lengthPrefixedString(std::string_view s);

  const std::vector<uint8_t>& bytes() const { return out_; }
  // Hands over the bytes written so far and starts an empty buffer (the id counter goes on).
  std::vector<uint8_t> take() {
    std::vector<uint8_t> out;
    out.swap(out_);
    return out;
  }

 private:
  void record(RecordType t) { out_.push_back(static_cast<uint8_t>(t)); }
  void classInfo(int32_t objectId, std::string_view className,
                 std::span<const MemberDecl> members);
  void memberTypeInfo(std::span<const MemberDecl> members);
  void additionalInfo(const TypeInfo& t);

  std::vector<uint8_t> out_;
  int32_t nextId_ = 1;
};

}  // namespace fw::nrbf
