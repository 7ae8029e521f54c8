#pragma once
// A reader of MS-NRBF streams that treats its input as untrusted.
//
// read() parses the whole stream into an object table and validates it; it either returns a
// complete, consistent Graph or an error code with the byte offset where parsing stopped.
// Guarantees, whatever the input:
//  - no exception escapes, no undefined behaviour, no recursion (an explicit stack with a
//    depth bound), time and memory linear in the input size;
//  - no allocation is sized from a count read from the stream: every length, count and id is
//    checked against the bytes that remain and against Limits before it is used;
//  - the graph it returns satisfies: every id is non-zero and defined once (objects and
//    libraries share one id space), every reference points at a defined object, the root is
//    defined, every library id that a record names is defined, the reference graph has no
//    cycle (unless Limits::allowCycles), all strings are valid UTF-8, and no byte follows
//    MessageEnd.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/nrbf/nrbf_types.h"

namespace fw::nrbf {

enum class ErrorCode : uint8_t {
  None = 0,
  InputTooLarge,        // more bytes than Limits::maxInputBytes
  Truncated,            // the stream ends inside a record or before MessageEnd
  BadHeader,            // missing, malformed or repeated SerializedStreamHeader
  UnknownRecord,        // a record type byte the format does not define
  UnsupportedRecord,    // a record type this reader does not handle (method call/return)
  UnexpectedRecord,     // a valid record where the grammar does not allow it
  BadLength,            // negative, oversized or overflowing string/array length, rank or count
  BadUtf8,              // a string that is not well-formed UTF-8
  BadType,              // an invalid binary type, primitive type or array shape
  BadId,                // id 0, or a negative id where a positive one is required
  DuplicateId,          // an id defined twice
  DanglingReference,    // a reference, metadata id or root id that names no object
  WrongIdKind,          // an id that names the wrong kind of thing (a library, a string ...)
  UndefinedLibrary,     // a library id that no BinaryLibrary record defines
  BadNullRun,           // a null run of 0, or one past the end of its array
  TooDeep,              // inline nesting deeper than Limits::maxDepth
  TooManyObjects,       // more objects and libraries than Limits::maxObjects
  TooManyValues,        // more stored values than Limits::maxValues
  Cycle,                // the reference graph has a cycle
  TrailingBytes,        // bytes after MessageEnd
  OutOfMemory,          // allocation failed
};

std::string_view describe(ErrorCode code);

// Bounds on what one stream may make the reader hold. Memory is linear in them (a few
// hundred bytes per object, 16 to 24 bytes per stored value, plus vector growth slack), so
// the defaults keep a hostile stream in the low hundreds of MB at worst; callers that know
// their data (like the preset file) pass tighter ones.
struct Limits {
  size_t maxInputBytes = size_t{16} << 20;
  uint32_t maxObjects = 1u << 18;          // objects and libraries together
  uint64_t maxValues = uint64_t{1} << 22;  // member values, array elements and null records
  uint32_t maxDepth = 64;                  // objects written inline inside one another
  bool allowCycles = false;
};

struct Error {
  ErrorCode code = ErrorCode::None;
  size_t offset = 0;  // where in the input the fault was found
};

// Spreads ids over the buckets so that crafted ids cannot pile into one bucket as easily as
// they would with the identity hash of std::hash<int32_t>.
struct IdHash {
  size_t operator()(int32_t id) const noexcept {
    uint64_t x = static_cast<uint32_t>(id) + 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return static_cast<size_t>(x ^ (x >> 31));
  }
};

struct Graph {
  int32_t rootId = 0;
  int32_t headerId = 0;
  std::vector<Library> libraries;
  std::vector<ClassInfo> classes;
  std::vector<Object> objects;        // in the order their records appear
  std::vector<std::string> decimals;  // texts of Decimal primitives (Value::bits indexes them)

  const Object* find(int32_t id) const;
  const Library* findLibrary(int32_t id) const;
  const ClassInfo& classOf(const Object& o) const { return classes[o.classInfo]; }
  const Object* root() const { return find(rootId); }

  // Filled by the reader: id -> index into objects / libraries.
  std::unordered_map<int32_t, uint32_t, IdHash> objectIndex;
  std::unordered_map<int32_t, uint32_t, IdHash> libraryIndex;
};

struct ReadResult {
  Graph graph;  // meaningful only when ok()
  Error error;
  bool ok() const { return error.code == ErrorCode::None; }
};

ReadResult read(std::span<const uint8_t> bytes, const Limits& limits = {}) noexcept;

// Well-formed UTF-8 per RFC 3629 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view s) noexcept;

}  // namespace fw::nrbf
