/*
 * Decodes a .NET binary-serialized byte stream into a Graph of objects, classes and libraries, or
 * reports the first fault with its byte offset. A single Parser makes one forward pass:
 * parseStream reads records and keeps half-filled objects on an explicit stack, so nesting costs
 * no call depth. Inline objects go into the object table and their parents hold only ids.
 * References and library ids may point forward, so they are collected with their offsets and
 * checked by validate after the end record. Every reader shares the cursor pos_, and a false
 * return means that err_ is set and parsing must stop.
 */
#include "platform/nrbf/nrbf_reader.h"

#include <cstring>
#include <limits>
#include <new>

namespace fw::nrbf {

// The views returned point at string literals, so they stay valid for the whole program. Every
// enumerator has its own case; the final return answers for a value cast from outside the
// enumeration.
std::string_view describe(ErrorCode code) {
  switch (code) {
    case ErrorCode::None: return "no error";
    case ErrorCode::InputTooLarge: return "input larger than the reader's limit";
    case ErrorCode::Truncated: return "stream ends inside a record or before MessageEnd";
    case ErrorCode::BadHeader: return "missing, malformed or repeated stream header";
    case ErrorCode::UnknownRecord: return "unknown record type";
    case ErrorCode::UnsupportedRecord: return "unsupported record type";
    case ErrorCode::UnexpectedRecord: return "record not allowed at this place";
    case ErrorCode::BadLength: return "bad length, rank or count";
    case ErrorCode::BadUtf8: return "string is not valid UTF-8";
    case ErrorCode::BadType: return "bad binary type, primitive type or array shape";
    case ErrorCode::BadId: return "id 0 or a non-positive id where a positive one is required";
    case ErrorCode::DuplicateId: return "id defined twice";
    case ErrorCode::DanglingReference: return "reference to an undefined id";
    case ErrorCode::WrongIdKind: return "id names the wrong kind of record";
    case ErrorCode::UndefinedLibrary: return "library id not defined";
    case ErrorCode::BadNullRun: return "null run of 0 or past the end of the array";
    case ErrorCode::TooDeep: return "objects nested too deeply";
    case ErrorCode::TooManyObjects: return "too many objects";
    case ErrorCode::TooManyValues: return "too many values";
    case ErrorCode::Cycle: return "reference cycle";
    case ErrorCode::TrailingBytes: return "bytes after MessageEnd";
    case ErrorCode::OutOfMemory: return "out of memory";
  }
  return "unknown error";
}

// Only the second byte of a sequence has special bounds, which depend on the lead byte; later
// bytes just need the 10xxxxxx pattern. Empty input is valid. For example ED A0 80, which would
// encode U+D800, fails because A0 is above the 9F limit set for ED.
bool isValidUtf8(std::string_view s) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    // C0 and C1 are left out because they could only encode values below 0x80, which already have
    // a one-byte form. They fall through to the final rejection, as do stray continuation bytes 80
    // to BF.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // i is below n here, so the subtraction cannot wrap. This check must come before p[i + 1] is
    // read.
    if (n - i < len) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

// The pointer leads into the objects vector, so it is invalidated when that vector grows. During
// parsing it must not be kept across addObject.
const Object* Graph::find(int32_t id) const {
  auto it = objectIndex.find(id);
  return it == objectIndex.end() ? nullptr : &objects[it->second];
}

const Library* Graph::findLibrary(int32_t id) const {
  auto it = libraryIndex.find(id);
  return it == libraryIndex.end() ? nullptr : &libraries[it->second];
}

namespace {

constexpr int32_t kMaxRank = 32;  // the largest rank the .NET runtime allows

// Guards every cast from a stream byte to PrimitiveType, so later switches see only enumerators
// that describe a real value.
bool isValidPrimitive(uint8_t b) {
  return b >= 1 && b <= 16 && b != 4;
}

// Bytes that one value of a primitive type occupies at least (Char and Decimal vary).
size_t minPrimitiveSize(PrimitiveType p) {
  switch (p) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
    case PrimitiveType::Char:
    case PrimitiveType::Decimal: return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    // Covers the 64-bit types: Double, Int64, UInt64, TimeSpan and DateTime.
    default: return 8;
  }
}

bool isClassRecord(uint8_t r) {
  return r >= 1 && r <= 5;
}
bool isArrayRecord(uint8_t r) {
  return r == 7 || (r >= 15 && r <= 17);
}

// What a value slot of a given declared type may hold as a record.
struct SlotRules {
  bool string, classes, arrays, primitiveTyped;
};
// These rules concern only records written inline in a slot. Nulls, references and libraries are
// handled by parseStream before the rules are consulted.
SlotRules rulesFor(BinaryType t) {
  switch (t) {
    case BinaryType::String: return {true, false, false, false};
    case BinaryType::Object: return {true, true, true, true};
    case BinaryType::SystemClass:
    case BinaryType::Class: return {false, true, true, false};
    default: return {false, false, true, false};  // the three array types
  }
}

class Parser {
 public:
  Parser(std::span<const uint8_t> in, const Limits& limits) : in_(in), limits_(limits) {}

  ReadResult run() {
    ReadResult r;
    // The size is tested before a byte is read, which also bounds everything later measured
    // against remaining().
    if (in_.size() > limits_.maxInputBytes) {
      r.error = {ErrorCode::InputTooLarge, 0};
      return r;
    }
    // The order matters: validate looks ids up in tables that are complete only once parseStream
    // has reached MessageEnd. On failure of either, g_ stays behind and the caller gets an empty
    // graph with the error.
    if (!parseStream() || !validate()) {
      r.error = err_;
      return r;
    }
    r.graph = std::move(g_);
    return r;
  }

 private:
  // One object whose member values or elements are still being read.
  struct Frame {
    uint32_t object;     // index into g_.objects
    uint32_t next;       // next member or element index
    uint32_t count;      // number of members or elements
    bool isArray;
  };

  // A reference seen in the stream, with the offset of its id field, so that a failed lookup after
  // parsing can still report where the id was written.
  struct PendingRef {
    int32_t id;
    size_t offset;
  };

  // ---- errors and primitive reads --------------------------------------------------------

  bool fail(ErrorCode c) {
    if (err_.code == ErrorCode::None) err_ = {c, pos_};
    return false;
  }
  // pos_ never passes the end of the input, because each read checks this value before advancing;
  // otherwise the unsigned subtraction would wrap to a huge number.
  size_t remaining() const { return in_.size() - pos_; }

  bool u8(uint8_t& v) {
    if (remaining() < 1) return fail(ErrorCode::Truncated);
    v = in_[pos_++];
    return true;
  }
  bool u32(uint32_t& v) {
    if (remaining() < 4) return fail(ErrorCode::Truncated);
    // Assembled byte by byte, so the result depends neither on the host's byte order nor on
    // alignment.
    v = uint32_t(in_[pos_]) | uint32_t(in_[pos_ + 1]) << 8 | uint32_t(in_[pos_ + 2]) << 16 |
        uint32_t(in_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool i32(int32_t& v) {
    uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool u64(uint64_t& v) {
    uint32_t lo, hi;
    if (!u32(lo) || !u32(hi)) return false;
    v = uint64_t(lo) | uint64_t(hi) << 32;
    return true;
  }
  // A count that must be >= 0.
  bool count(int32_t& v) {
    if (!i32(v)) return false;
    if (v < 0) return fail(ErrorCode::BadLength);
    return true;
  }

  // LengthPrefixedString: 7-bit varint length (at most 5 bytes, 31 bits), then UTF-8 bytes.
  bool string(std::string& out) {
    uint32_t len = 0;
    for (int i = 0;; ++i) {
      uint8_t b;
      if (!u8(b)) return false;
      // The fifth byte supplies bits 28 to 30 only, so a value of 0x08 or more would either exceed
      // 31 bits or ask for a sixth byte. In the ordinary case AC 02 gives 0x2C + (2 << 7) = 300.
      if (i == 4) {
        if (b >= 0x08) return fail(ErrorCode::BadLength);
        len |= uint32_t(b) << 28;
        break;
      }
      len |= uint32_t(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
    }
    // Checked before the view is built and before the text is copied, so a huge claimed length
    // allocates nothing. Such a length is reported as BadLength, not Truncated.
    if (len > remaining()) return fail(ErrorCode::BadLength);
    std::string_view view(reinterpret_cast<const char*>(in_.data() + pos_), len);
    if (!isValidUtf8(view)) return fail(ErrorCode::BadUtf8);
    out.assign(view);
    pos_ += len;
    return true;
  }

  bool primitiveType(PrimitiveType& p) {
    uint8_t b;
    if (!u8(b)) return false;
    if (!isValidPrimitive(b)) {
      // Steps back so that the error offset names the bad type byte itself.
      --pos_;
      return fail(ErrorCode::BadType);
    }
    p = static_cast<PrimitiveType>(b);
    return true;
  }

  // Fills v from the bytes at the cursor. Values are widened to 64 bits: signed integers are
  // sign-extended, while unsigned ones and floating-point patterns are zero-extended or copied as
  // they are.
  bool primitive(PrimitiveType p, Value& v) {
    v.kind = Value::Kind::Primitive;
    v.primitive = p;
    uint8_t b;
    uint32_t u;
    switch (p) {
      case PrimitiveType::Boolean:
      case PrimitiveType::Byte:
        if (!u8(b)) return false;
        v.bits = b;
        return true;
      case PrimitiveType::SByte:
        if (!u8(b)) return false;
        v.bits = static_cast<uint64_t>(int64_t(int8_t(b)));
        return true;
      case PrimitiveType::Int16:
      case PrimitiveType::UInt16: {
        if (remaining() < 2) return fail(ErrorCode::Truncated);
        uint16_t x = uint16_t(in_[pos_] | in_[pos_ + 1] << 8);
        pos_ += 2;
        // The bytes FE FF give 0xFFFFFFFFFFFFFFFE (-2) for Int16 but 65534 for UInt16.
        v.bits = p == PrimitiveType::Int16 ? static_cast<uint64_t>(int64_t(int16_t(x))) : x;
        return true;
      }
      case PrimitiveType::Int32:
        if (!u32(u)) return false;
        v.bits = static_cast<uint64_t>(int64_t(int32_t(u)));
        return true;
      case PrimitiveType::UInt32:
      case PrimitiveType::Single:
        if (!u32(u)) return false;
        v.bits = u;
        return true;
      case PrimitiveType::Int64:
      case PrimitiveType::UInt64:
      case PrimitiveType::Double:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime: return u64(v.bits);
      case PrimitiveType::Char: return utf8Char(v.bits);
      case PrimitiveType::Decimal: {
        std::string text;
        if (!string(text)) return false;
        // The size before the push is the index that the new text will get, so these two lines
        // must stay in this order.
        v.bits = g_.decimals.size();
        g_.decimals.push_back(std::move(text));
        return true;
      }
      default: return fail(ErrorCode::BadType);
    }
  }

  // A Char is one character encoded in UTF-8 (1 to 4 bytes).
  bool utf8Char(uint64_t& cp) {
    if (remaining() < 1) return fail(ErrorCode::Truncated);
    const uint8_t c = in_[pos_];
    // A first guess from the lead byte alone. Bytes that cannot start a character also get a
    // length here, and isValidUtf8 then rejects them. A view of exactly this length that passes
    // holds exactly one character.
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (remaining() < len) return fail(ErrorCode::Truncated);
    std::string_view view(reinterpret_cast<const char*>(in_.data() + pos_), len);
    if (!isValidUtf8(view)) return fail(ErrorCode::BadUtf8);
    static constexpr uint8_t kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // Takes the payload bits of the lead byte, then six more per continuation byte. E2 82 AC goes
    // 0x2, 0x82, 0x20AC.
    uint32_t v = c & kLeadMask[len];
    for (size_t k = 1; k < len; ++k) v = v << 6 | (in_[pos_ + k] & 0x3F);
    cp = v;
    pos_ += len;
    return true;
  }

  // ---- ids -------------------------------------------------------------------------------

  bool defineId(int32_t id, size_t at) {
    if (id == 0) {
      pos_ = at;
      return fail(ErrorCode::BadId);
    }
    if (g_.objectIndex.count(id) || g_.libraryIndex.count(id)) {
      pos_ = at;
      return fail(ErrorCode::DuplicateId);
    }
    if (g_.objectIndex.size() + g_.libraryIndex.size() >= limits_.maxObjects) {
      pos_ = at;
      return fail(ErrorCode::TooManyObjects);
    }
    return true;
  }

  // Counts stored values and null runs together, one for each call, whatever the length of a run.
  bool noteValue() {
    if (++valueCount_ > limits_.maxValues) return fail(ErrorCode::TooManyValues);
    return true;
  }

  void noteLibraryUse(int32_t id, size_t at) { libraryUses_.push_back({id, at}); }

  // The index entry and the vector entry must be added together, as find relies on the pair. The
  // cast cannot lose bits because defineId caps the number of objects by a 32-bit limit. Growing
  // the vector invalidates any reference or pointer to an Object held by a caller.
  uint32_t addObject(Object&& o) {
    const auto index = static_cast<uint32_t>(g_.objects.size());
    g_.objectIndex.emplace(o.id, index);
    g_.objects.push_back(std::move(o));
    return index;
  }

  // ---- records ---------------------------------------------------------------------------

  bool header() {
    uint8_t type;
    if (!u8(type)) return false;
    if (type != 0) {
      --pos_;
      return fail(ErrorCode::BadHeader);
    }
    int32_t major, minor;
    if (!i32(g_.rootId) || !i32(g_.headerId) || !i32(major) || !i32(minor)) return false;
    if (major != 1 || minor != 0) {
      // Both version fields have been consumed, so going back 8 bytes puts the error at the major
      // version.
      pos_ -= 8;
      return fail(ErrorCode::BadHeader);
    }
    return true;
  }

  bool library() {
    const size_t at = pos_;
    int32_t id;
    if (!i32(id)) return false;
    if (id <= 0) {
      pos_ = at;
      return fail(ErrorCode::BadId);
    }
    if (!defineId(id, at)) return false;
    Library lib;
    lib.id = id;
    if (!string(lib.name)) return false;
    g_.libraryIndex.emplace(id, static_cast<uint32_t>(g_.libraries.size()));
    g_.libraries.push_back(std::move(lib));
    return true;
  }

  // The wire format lists all type bytes first and the additional data for them afterwards, in the
  // same order. That is why two passes over `out` are needed.
  bool typeInfos(int32_t n, std::vector<TypeInfo>& out) {
    // Each entry takes at least its one type byte, so a count above the remaining bytes cannot be
    // genuine.
    if (static_cast<size_t>(n) > remaining()) return fail(ErrorCode::BadLength);
    out.resize(static_cast<size_t>(n));  // n checked against the bytes that remain
    for (auto& t : out) {
      uint8_t b;
      if (!u8(b)) return false;
      if (b > 7) {
        --pos_;
        return fail(ErrorCode::BadType);
      }
      t.type = static_cast<BinaryType>(b);
    }
    for (auto& t : out) {
      if (!additionalInfo(t)) return false;
    }
    return true;
  }

  bool additionalInfo(TypeInfo& t) {
    switch (t.type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: return primitiveType(t.primitive);
      case BinaryType::SystemClass: return string(t.className);
      case BinaryType::Class: {
        if (!string(t.className)) return false;
        const size_t at = pos_;
        if (!i32(t.libraryId)) return false;
        noteLibraryUse(t.libraryId, at);
        return true;
      }
      // String, Object, ObjectArray and StringArray carry no further data.
      default: return true;
    }
  }

  // Class records 1 to 5: reads the record up to its member values and adds the object.
  bool classRecord(uint8_t type, uint32_t& index) {
    const size_t at = pos_;
    Object o;
    o.kind = Object::Kind::Class;
    o.record = static_cast<RecordType>(type);
    if (!i32(o.id)) return false;
    // A record of type 1 has no metadata of its own and borrows that of an earlier object. The
    // lookup is immediate, because without the member types the values that follow could not be
    // decoded. The object's own id is not in the index yet, so naming itself fails as a dangling
    // reference.
    if (type == 1) {
      const size_t metaAt = pos_;
      int32_t metadataId;
      if (!i32(metadataId)) return false;
      if (!defineId(o.id, at)) return false;
      const Object* meta = g_.find(metadataId);
      // Moves back to the metadata id so that both checks below report its offset; the addition of
      // 4 afterwards restores the cursor to the first member value.
      pos_ = metaAt;
      if (!meta) return fail(g_.findLibrary(metadataId) ? ErrorCode::WrongIdKind
                                                        : ErrorCode::DanglingReference);
      if (meta->kind != Object::Kind::Class) return fail(ErrorCode::WrongIdKind);
      pos_ += 4;
      o.classInfo = meta->classInfo;
      index = addObject(std::move(o));
      return true;
    }
    if (!defineId(o.id, at)) return false;
    ClassInfo info;
    info.record = o.record;
    int32_t n;
    if (!string(info.name) || !count(n)) return false;
    // Every member name needs at least its length byte, so this bounds the loop below by the input
    // size.
    if (static_cast<size_t>(n) > remaining()) return fail(ErrorCode::BadLength);
    for (int32_t i = 0; i < n; ++i) {
      std::string name;
      if (!string(name)) return false;
      info.memberNames.push_back(std::move(name));
    }
    info.hasMemberTypes = type == 4 || type == 5;
    if (info.hasMemberTypes) {
      if (!typeInfos(n, info.memberTypes)) return false;
    } else {
      // Without declared types every member is treated as an Object slot. Its value must then
      // arrive as a record, and a primitive must bring its own type byte.
      info.memberTypes.assign(info.memberNames.size(), TypeInfo::object());
    }
    if (type == 3 || type == 5) {
      const size_t libAt = pos_;
      if (!i32(info.libraryId)) return false;
      noteLibraryUse(info.libraryId, libAt);
    }
    o.classInfo = static_cast<uint32_t>(g_.classes.size());
    g_.classes.push_back(std::move(info));
    index = addObject(std::move(o));
    return true;
  }

  // Array records 7, 15, 16, 17: reads the record up to its elements and adds the object.
  bool arrayRecord(uint8_t type, uint32_t& index) {
    const size_t at = pos_;
    Object o;
    o.kind = Object::Kind::Array;
    o.record = static_cast<RecordType>(type);
    if (!i32(o.id)) return false;
    if (!defineId(o.id, at)) return false;
    if (type == 7) {
      uint8_t shape;
      if (!u8(shape)) return false;
      if (shape > 5) {
        --pos_;
        return fail(ErrorCode::BadType);
      }
      o.shape = static_cast<ArrayShape>(shape);
      const bool rectangular =
          o.shape == ArrayShape::Rectangular || o.shape == ArrayShape::RectangularOffset;
      const bool offsets = shape >= 3;
      int32_t rank;
      if (!i32(rank)) return false;
      // Only the two rectangular shapes may have more than one dimension.
      if (rank < 1 || rank > kMaxRank || (!rectangular && rank != 1)) {
        pos_ -= 4;
        return fail(ErrorCode::BadLength);
      }
      uint64_t total = 1;
      for (int32_t d = 0; d < rank; ++d) {
        int32_t len;
        if (!count(len)) return false;
        total *= static_cast<uint64_t>(len);  // rank <= 32 and len < 2^31: check each step
        // The total is at most 2^31 - 1 before each multiplication and len is below 2^31, so the
        // product stays below 2^62 and cannot wrap. Lengths 65536 and 65536 give 2^32 and are
        // rejected, even if a later dimension is 0.
        if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
          return fail(ErrorCode::BadLength);
        }
        o.lengths.push_back(len);
      }
      for (int32_t d = 0; d < rank; ++d) {
        int32_t lb = 0;
        if (offsets && !i32(lb)) return false;
        // Ensures that the highest index of the dimension fits in 32 bits, computed in 64 bits. A
        // lower bound of 2147483647 is accepted with length 1 and rejected with length 2.
        if (int64_t(lb) + o.lengths[d] - 1 > std::numeric_limits<int32_t>::max()) {
          return fail(ErrorCode::BadLength);
        }
        o.lowerBounds.push_back(lb);
      }
      o.elementCount = static_cast<uint32_t>(total);
      uint8_t bt;
      if (!u8(bt)) return false;
      if (bt > 7) {
        --pos_;
        return fail(ErrorCode::BadType);
      }
      o.elementType.type = static_cast<BinaryType>(bt);
      if (!additionalInfo(o.elementType)) return false;
    } else {
      int32_t len;
      if (!count(len)) return false;
      o.lengths.push_back(len);
      o.lowerBounds.push_back(0);
      o.elementCount = static_cast<uint32_t>(len);
      if (type == 15) {
        o.elementType.type = BinaryType::Primitive;
        if (!primitiveType(o.elementType.primitive)) return false;
      } else {
        o.elementType.type = type == 16 ? BinaryType::Object : BinaryType::String;
      }
    }
    // Primitive elements cannot be abbreviated by null runs, so each one must be present in the
    // bytes left. With 10 bytes left, 10 / 4 = 2, so three Int32 elements are refused. Other
    // arrays skip this test because a short null run can cover many elements; nothing is reserved
    // from their count.
    if (o.elementType.type == BinaryType::Primitive &&
        o.elementCount > remaining() / minPrimitiveSize(o.elementType.primitive)) {
      return fail(ErrorCode::BadLength);
    }
    index = addObject(std::move(o));
    return true;
  }

  bool stringRecord(uint32_t& index) {
    const size_t at = pos_;
    Object o;
    o.kind = Object::Kind::String;
    o.record = RecordType::BinaryObjectString;
    if (!i32(o.id)) return false;
    if (!defineId(o.id, at)) return false;
    if (!string(o.text)) return false;
    index = addObject(std::move(o));
    return true;
  }

  // Opens a frame for a class or array object that has values still to read.
  bool open(uint32_t index) {
    const Object& o = g_.objects[index];
    if (o.kind == Object::Kind::String) return true;
    const uint32_t n = o.kind == Object::Kind::Array
                           ? o.elementCount
                           : static_cast<uint32_t>(g_.classes[o.classInfo].memberNames.size());
    if (n == 0) return true;
    if (stack_.size() >= limits_.maxDepth) return fail(ErrorCode::TooDeep);
    stack_.push_back({index, 0, n, o.kind == Object::Kind::Array});
    return true;
  }

  // A referenceable record (class, array, string) where the grammar allows one.
  bool object(uint8_t type, uint32_t& index) {
    if (isClassRecord(type)) return classRecord(type, index);
    if (isArrayRecord(type)) return arrayRecord(type, index);
    return stringRecord(index);
  }

  bool store(Frame& f, Value v) {
    if (!noteValue()) return false;
    Object& o = g_.objects[f.object];
    if (f.isArray) {
      // Null elements leave a gap in `elements` and are known only by the missing index. Members
      // are stored even when null, so that members[i] stays matched with memberNames[i].
      if (!v.isNull()) o.elements.push_back({f.next, v});
    } else {
      o.members.push_back(v);
    }
    ++f.next;
    return true;
  }

  // Each turn of the loop either reads a top-level record, when the stack is empty, or handles one
  // step of the innermost open object. A nested object suspends its parent simply by lying above
  // it on the stack.
  bool parseStream() {
    if (!header()) return false;
    for (;;) {
      if (stack_.empty()) {
        const size_t at = pos_;
        uint8_t type;
        if (!u8(type)) return false;
        // MessageEnd is accepted only here, with no object half filled.
        if (type == 11) return true;  // MessageEnd
        if (type == 12) {
          if (!library()) return false;
          continue;
        }
        if (isClassRecord(type) || isArrayRecord(type) || type == 6) {
          uint32_t index;
          if (!object(type, index) || !open(index)) return false;
          continue;
        }
        pos_ = at;
        return fail(recordFault(type));
      }

      Frame& f = stack_.back();
      // A full frame is removed on the turn after its last value. While that last value is an
      // inline object being read, the parent still counts towards maxDepth.
      if (f.next == f.count) {
        stack_.pop_back();
        continue;
      }
      const Object& o = g_.objects[f.object];
      const TypeInfo& slot =
          f.isArray ? o.elementType : g_.classes[o.classInfo].memberTypes[f.next];
      // Primitive slots have no record type byte in front; the declared type alone decides how
      // many bytes are read.
      if (slot.type == BinaryType::Primitive) {
        Value v;
        if (!primitive(slot.primitive, v) || !store(f, v)) return false;
        continue;
      }
      // Every other slot holds a record (libraries may come before it).
      const BinaryType slotType = slot.type;
      const size_t at = pos_;
      uint8_t type;
      if (!u8(type)) return false;
      if (type == 12) {
        if (!library()) return false;
        // The library does not fill the slot, so f.next is unchanged and the next turn tries the
        // same slot again.
        continue;
      }
      const SlotRules rules = rulesFor(slotType);
      Value v;
      if (type == 9) {
        const size_t refAt = pos_;
        int32_t id;
        if (!i32(id)) return false;
        // References must be positive, although objects may be defined with negative ids.
        if (id <= 0) {
          pos_ = refAt;
          return fail(ErrorCode::BadId);
        }
        v.kind = Value::Kind::Reference;
        v.ref = id;
        refs_.push_back({id, refAt});
        if (!store(stack_.back(), v)) return false;
        continue;
      }
      // v was default-constructed as null, so it can be stored as it is.
      if (type == 10) {
        if (!store(stack_.back(), v)) return false;
        continue;
      }
      if (type == 13 || type == 14) {
        if (!f.isArray) {
          pos_ = at;
          return fail(ErrorCode::UnexpectedRecord);
        }
        uint32_t run;
        if (type == 13) {
          uint8_t b;
          if (!u8(b)) return false;
          run = b;
        } else {
          int32_t n;
          if (!i32(n)) return false;
          if (n < 0) {
            pos_ -= 4;
            return fail(ErrorCode::BadNullRun);
          }
          run = static_cast<uint32_t>(n);
        }
        // Written as a subtraction because f.next + run could wrap. With count 10 and next 7, a
        // run of 3 fits and 4 does not. A run of 0 is refused because it would fill nothing.
        if (run == 0 || run > f.count - f.next) {
          pos_ = at;
          return fail(ErrorCode::BadNullRun);
        }
        // A run advances the index without storing anything, since missing elements already mean
        // null.
        if (!noteValue()) return false;
        f.next += run;
        continue;
      }
      if (type == 8 && rules.primitiveTyped) {
        PrimitiveType p;
        if (!primitiveType(p) || !primitive(p, v) || !store(stack_.back(), v)) return false;
        continue;
      }
      if ((type == 6 && rules.string) || (isClassRecord(type) && rules.classes) ||
          (isArrayRecord(type) && rules.arrays)) {
        uint32_t index;
        if (!object(type, index)) return false;
        v.kind = Value::Kind::Reference;
        v.ref = g_.objects[index].id;
        // object() grew g_.objects and g_.classes, so `o` and `slot` are no longer used here.
        if (!store(stack_.back(), v) || !open(index)) return false;
        continue;
      }
      pos_ = at;
      // A second stream header inside an object counts as an unexpected record, whereas
      // recordFault calls it BadHeader at top level.
      if (type == 0 || type == 11 || type == 6 || type == 8 || isClassRecord(type) ||
          isArrayRecord(type)) {
        return fail(ErrorCode::UnexpectedRecord);
      }
      return fail(recordFault(type));
    }
  }

  static ErrorCode recordFault(uint8_t type) {
    if (type == 0) return ErrorCode::BadHeader;
    if (type == 21 || type == 22) return ErrorCode::UnsupportedRecord;
    if (type <= 17) return ErrorCode::UnexpectedRecord;
    return ErrorCode::UnknownRecord;
  }

  // ---- after MessageEnd ------------------------------------------------------------------

  bool validate() {
    // Parsing stopped right after MessageEnd, so the cursor must now be at the end of the input.
    if (pos_ != in_.size()) return fail(ErrorCode::TrailingBytes);
    const size_t end = pos_;
    for (const auto& use : libraryUses_) {
      if (!g_.libraryIndex.count(use.id)) {
        pos_ = use.offset;
        return fail(ErrorCode::UndefinedLibrary);
      }
    }
    for (const auto& ref : refs_) {
      if (!g_.objectIndex.count(ref.id)) {
        pos_ = ref.offset;
        return fail(g_.libraryIndex.count(ref.id) ? ErrorCode::WrongIdKind
                                                  : ErrorCode::DanglingReference);
      }
    }
    pos_ = end;
    // Runs after the references so that pos_ can be put back first; a bad root id is reported at
    // the end of the stream, not at the header field.
    if (!g_.objectIndex.count(g_.rootId)) {
      return fail(g_.libraryIndex.count(g_.rootId) ? ErrorCode::WrongIdKind
                                                   : ErrorCode::DanglingReference);
    }
    if (!limits_.allowCycles && hasCycle()) return fail(ErrorCode::Cycle);
    return true;
  }

  // Iterative depth-first search over the references; colours: 0 new, 1 on the path, 2 done.
  bool hasCycle() {
    const size_t n = g_.objects.size();
    std::vector<uint8_t> colour(n, 0);
    struct Step {
      uint32_t object;
      uint32_t child;
    };
    std::vector<Step> path;
    auto childRef = [&](const Object& o, uint32_t i, int32_t& id) -> bool {
      const Value& v = o.kind == Object::Kind::Array ? o.elements[i].value : o.members[i];
      id = v.ref;
      return v.isReference();
    };
    auto childCount = [&](const Object& o) -> uint32_t {
      return static_cast<uint32_t>(o.kind == Object::Kind::Array ? o.elements.size()
                                                                 : o.members.size());
    };
    for (uint32_t start = 0; start < n; ++start) {
      // Starting from every object, not only the root, also finds cycles that the root cannot
      // reach.
      if (colour[start]) continue;
      colour[start] = 1;
      path.push_back({start, 0});
      while (!path.empty()) {
        Step& s = path.back();
        const Object& o = g_.objects[s.object];
        if (s.child == childCount(o)) {
          colour[s.object] = 2;
          path.pop_back();
          continue;
        }
        int32_t id;
        // The child counter is advanced before any push, because path.push_back may move the steps
        // and invalidate s.
        const bool isRef = childRef(o, s.child++, id);
        if (!isRef) continue;
        // The lookup needs no check: validate has confirmed the collected references, and inline
        // objects were indexed when they were added. Calling this earlier would break that.
        const uint32_t target = g_.objectIndex.find(id)->second;
        // Only an object still on the current path closes a cycle. With 1 -> 2 -> 1 the search
        // meets 1 in colour 1. If 2 and 3 both refer to 4, the second visit finds colour 2 and
        // moves on, so sharing is allowed.
        if (colour[target] == 1) return true;
        if (colour[target] == 0) {
          colour[target] = 1;
          path.push_back({target, 0});
        }
      }
    }
    return false;
  }

  // A library id named by a class or type, with its offset, held until validate because the
  // library record may come later.
  struct LibraryUse {
    int32_t id;
    size_t offset;
  };

  std::span<const uint8_t> in_;
  // Held by reference, so the Limits object must outlive the parser; read keeps the parser within
  // a single call.
  const Limits& limits_;
  // Offset of the next unread byte, and also the position that fail records.
  size_t pos_ = 0;
  Error err_;
  Graph g_;
  std::vector<Frame> stack_;
  std::vector<PendingRef> refs_;
  std::vector<LibraryUse> libraryUses_;
  uint64_t valueCount_ = 0;
};

}  // namespace

ReadResult read(std::span<const uint8_t> bytes, const Limits& limits) noexcept {
  try {
    Parser p(bytes, limits);
    return p.run();
  } catch (...) {  // only std::bad_alloc can reach here
    ReadResult r;
    // The offset is 0 because the parser, and its cursor with it, is gone once the exception has
    // left the try block.
    r.error = {ErrorCode::OutOfMemory, 0};
    return r;
  }
}

}  // namespace fw::nrbf
