#pragma once
// The vocabulary of the MS-NRBF binary format (.NET Remoting: Binary Format Data Structure):
// the enumerations that appear on the wire and the plain records that the reader produces.
// Generic: nothing here knows what the serialized objects mean.
#include <cstdint>
#include <string>
#include <vector>

namespace fw::nrbf {

// Record type byte (RecordTypeEnumeration).
enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  // 21 and 22 (method call and return) exist in the format; this reader rejects them.
};

// Member and element type byte (BinaryTypeEnumeration).
enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

// PrimitiveTypeEnumeration. 4 is unused by the format; 17 (Null) and 18 (String) never
// describe a value of a member or an array element, so the reader rejects them there.
enum class PrimitiveType : uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
};

// BinaryArrayTypeEnumeration.
enum class ArrayShape : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

// The type of a member or of an array's elements, with its additional information:
// `primitive` for Primitive and PrimitiveArray, `className` for SystemClass and Class,
// `libraryId` for Class.
struct TypeInfo {
  BinaryType type = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::None;
  std::string className;
  int32_t libraryId = 0;

  static TypeInfo primitiveOf(PrimitiveType p) { return {BinaryType::Primitive, p, {}, 0}; }
  static TypeInfo string() { return {BinaryType::String, PrimitiveType::None, {}, 0}; }
  static TypeInfo object() { return {BinaryType::Object, PrimitiveType::None, {}, 0}; }
  static TypeInfo systemClass(std::string name) {
    return {BinaryType::SystemClass, PrimitiveType::None, std::move(name), 0};
  }
  static TypeInfo classIn(std::string name, int32_t library) {
    return {BinaryType::Class, PrimitiveType::None, std::move(name), library};
  }
  static TypeInfo primitiveArrayOf(PrimitiveType p) {
    return {BinaryType::PrimitiveArray, p, {}, 0};
  }
};

// One member value or array element. Objects (strings, classes, arrays) are never held by
// value: an object written inline is put into the object table like any other and the value
// refers to it by id, exactly as a MemberReference would.
struct Value {
  enum class Kind : uint8_t { Null, Primitive, Reference };
  Kind kind = Kind::Null;
  PrimitiveType primitive = PrimitiveType::None;  // for Kind::Primitive
  int32_t ref = 0;                                // for Kind::Reference: the object id
  // For Kind::Primitive: the little-endian bits of fixed-size types (sign-extended for signed
  // integers, IEEE bits for Single and Double), the code point for Char, and for Decimal the
  // index of its text in Graph::decimals.
  uint64_t bits = 0;

  bool isNull() const { return kind == Kind::Null; }
  bool isReference() const { return kind == Kind::Reference; }
  bool isInt32() const { return kind == Kind::Primitive && primitive == PrimitiveType::Int32; }
  int32_t asInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
};

// Class metadata as a class record carries it (shared by every ClassWithId that points to it).
struct ClassInfo {
  std::string name;
  std::vector<std::string> memberNames;
  std::vector<TypeInfo> memberTypes;  // Object for every member of a record without types
  int32_t libraryId = 0;              // 0 for the system-class records (no library)
  bool hasMemberTypes = true;
  RecordType record = RecordType::ClassWithMembersAndTypes;  // the record that defined it
};

struct ArrayElement {
  uint32_t index = 0;  // flat index, row-major for rectangular arrays
  Value value;
};

struct Object {
  enum class Kind : uint8_t { Class, Array, String };
  Kind kind = Kind::String;
  int32_t id = 0;
  RecordType record = RecordType::BinaryObjectString;  // the record that defined it

  // Kind::String
  std::string text;

  // Kind::Class: index into Graph::classes, and one value per member in member order.
  uint32_t classInfo = 0;
  std::vector<Value> members;

  // Kind::Array. `elements` holds the non-null elements in ascending index order; every index
  // of [0, elementCount) that is missing is null. Arrays of primitives hold every element.
  ArrayShape shape = ArrayShape::Single;
  std::vector<int32_t> lengths;      // one per dimension
  std::vector<int32_t> lowerBounds;  // one per dimension (zeros unless an offset shape)
  TypeInfo elementType;
  uint32_t elementCount = 0;
  std::vector<ArrayElement> elements;
};

struct Library {
  int32_t id = 0;
  std::string name;
};

}  // namespace fw::nrbf
