/*
 * Serialises records by appending bytes to one growing buffer. Each record method puts its type
 * byte first and then its fields in the order a reader expects, using the shared integer, string
 * and type helpers. Bytes already appended are not revisited or patched, so ids, counts and
 * lengths must be final when they are passed in.
 */
#include "platform/nrbf/nrbf_writer.h"

namespace fw::nrbf {

void Writer::int32(int32_t v) {
  // Shifting the unsigned value gives the same bytes on any host: 258 becomes 02 01 00 00 and -1
  // becomes FF FF FF FF.
  const auto u = static_cast<uint32_t>(v);
  out_.push_back(static_cast<uint8_t>(u));
  out_.push_back(static_cast<uint8_t>(u >> 8));
  out_.push_back(static_cast<uint8_t>(u >> 16));
  out_.push_back(static_cast<uint8_t>(u >> 24));
}

void Writer::lengthPrefixedString(std::string_view s) {
  // Lengths above 2^31 - 1 cannot be expressed; no caller comes near that.
  auto n = static_cast<uint32_t>(s.size());
  // Seven bits go out per byte, lowest group first, with the high bit set while more follow: 300
  // becomes AC 02. Testing at the end makes an empty string still write its single 0 byte. The
  // length counts bytes, not characters.
  do {
    uint8_t b = n & 0x7F;
    n >>= 7;
    if (n) b |= 0x80;
    out_.push_back(b);
  } while (n);
  out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::header(int32_t rootId, int32_t headerId) {
  record(RecordType::SerializedStreamHeader);
  int32(rootId);
  int32(headerId);
  int32(1);  // major version
  int32(0);  // minor version
}

void Writer::binaryLibrary(int32_t libraryId, std::string_view name) {
  record(RecordType::BinaryLibrary);
  int32(libraryId);
  lengthPrefixedString(name);
}

void Writer::classInfo(int32_t objectId, std::string_view className,
                       std::span<const MemberDecl> members) {
  int32(objectId);
  lengthPrefixedString(className);
  int32(static_cast<int32_t>(members.size()));
  for (const auto& m : members) lengthPrefixedString(m.name);
}

// The data written depends on the type byte sent earlier; types that reach the default carry none,
// and adding bytes there would shift everything after it.
void Writer::additionalInfo(const TypeInfo& t) {
  switch (t.type) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray: byte(static_cast<uint8_t>(t.primitive)); break;
    case BinaryType::SystemClass: lengthPrefixedString(t.className); break;
    case BinaryType::Class:
      lengthPrefixedString(t.className);
      int32(t.libraryId);
      break;
    default: break;
  }
}

void Writer::memberTypeInfo(std::span<const MemberDecl> members) {
  // All type bytes come before any additional info, so the two loops cannot be merged. A Primitive
  // member followed by a SystemClass one gives two type bytes, then the primitive's code, then the
  // class name.
  for (const auto& m : members) byte(static_cast<uint8_t>(m.type.type));
  for (const auto& m : members) additionalInfo(m.type);
}

void Writer::systemClassWithMembersAndTypes(int32_t objectId, std::string_view className,
                                            std::span<const MemberDecl> members) {
  record(RecordType::SystemClassWithMembersAndTypes);
  classInfo(objectId, className, members);
  memberTypeInfo(members);
}

void Writer::classWithMembersAndTypes(int32_t objectId, std::string_view className,
                                      std::span<const MemberDecl> members, int32_t libraryId) {
  record(RecordType::ClassWithMembersAndTypes);
  classInfo(objectId, className, members);
  memberTypeInfo(members);
  int32(libraryId);
}

// Reuses the member names and types of an earlier class record, so metadataId must be the object
// id of one already in the stream.
void Writer::classWithId(int32_t objectId, int32_t metadataId) {
  record(RecordType::ClassWithId);
  int32(objectId);
  int32(metadataId);
}

void Writer::binaryObjectString(int32_t objectId, std::string_view utf8) {
  record(RecordType::BinaryObjectString);
  int32(objectId);
  lengthPrefixedString(utf8);
}

void Writer::binaryArraySingle(int32_t objectId, int32_t length, const TypeInfo& elementType) {
  record(RecordType::BinaryArray);
  int32(objectId);
  byte(static_cast<uint8_t>(ArrayShape::Single));
  int32(1);
  int32(length);
  byte(static_cast<uint8_t>(elementType.type));
  additionalInfo(elementType);
}

void Writer::binaryArrayRectangular(int32_t objectId, std::span<const int32_t> lengths,
                                    const TypeInfo& elementType) {
  record(RecordType::BinaryArray);
  int32(objectId);
  byte(static_cast<uint8_t>(ArrayShape::Rectangular));
  // The rank is taken from the span, so it always matches the number of lengths that follow.
  int32(static_cast<int32_t>(lengths.size()));
  for (int32_t len : lengths) int32(len);
  byte(static_cast<uint8_t>(elementType.type));
  additionalInfo(elementType);
}

void Writer::memberReference(int32_t idRef) {
  record(RecordType::MemberReference);
  int32(idRef);
}

void Writer::objectNull() { record(RecordType::ObjectNull); }

void Writer::objectNullMultiple256(uint8_t count) {
  record(RecordType::ObjectNullMultiple256);
  byte(count);
}

void Writer::objectNullMultiple(int32_t count) {
  record(RecordType::ObjectNullMultiple);
  int32(count);
}

void Writer::nullRun(int32_t count) {
  if (count <= 0) return;
  if (count == 1) {
    objectNull();
  } else if (count < 256) {
    // The count is 2 to 255 here, so the narrowing loses nothing; 256 would wrap to 0.
    objectNullMultiple256(static_cast<uint8_t>(count));
  } else {
    objectNullMultiple(count);
  }
}

void Writer::messageEnd() { record(RecordType::MessageEnd); }

}  // namespace fw::nrbf
