/*
 * Converts preset lists to and from an MS-NRBF stream. Encoding writes the header, library, list
 * object, item array, Save objects and finally the tables; the array, Saves and tables are linked
 * by ids and each is referenced before it is written. Decoding has nrbf::read build an object
 * graph, then follows it from the root list through the item array to each Save and its table,
 * giving up at the first mismatch. Both directions share the Save and table type names and the
 * table size, so changing one of these alters what is written and what is accepted.
 */
#include "constructor/preset_codec.h"

#include <string_view>

#include "platform/nrbf/nrbf_reader.h"
#include "platform/nrbf/nrbf_writer.h"

namespace fw {

namespace {

namespace nrbf = fw::nrbf;

constexpr std::string_view kLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kListType =
    "System.Collections.Generic.List`1[[Save, Assembly-CSharp, Version=0.0.0.0, "
    "Culture=neutral, PublicKeyToken=null]]";
constexpr std::string_view kSaveClass = "Save";
constexpr std::string_view kSaveArray = "Save[]";
constexpr std::string_view kTableType = "System.Int32[,]";
constexpr int32_t kRows = 10;
constexpr int32_t kColumns = 6;

// Each byte that does not start a well-formed sequence becomes U+FFFD.
std::string sanitizeUtf8(const std::string& s) {
  if (nrbf::isValidUtf8(s)) return s;
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The length is only a guess from the lead byte, and the check below confirms it. A stray 0x80
    // guesses 2, fails and costs one byte. A three-byte sequence cut after two bytes at the end of
    // the string gives two replacement characters.
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (len <= s.size() - i && nrbf::isValidUtf8(std::string_view(s).substr(i, len))) {
      out.append(s, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// The capacity a List<T> has after `size` calls of Add on an empty list: 0, 4, 8, 16 ...
int32_t listCapacity(size_t size) {
  if (size == 0) return 0;
  int64_t capacity = 4;
  while (capacity < static_cast<int64_t>(size)) capacity *= 2;
  return static_cast<int32_t>(capacity);
}

// Type-identity strings are the writer's choice: any library will do, as long as the record
// names one that the stream defines.
bool isLibrary(const nrbf::Graph& g, int32_t id) { return g.findLibrary(id) != nullptr; }

// A generic list type of one argument whose argument is the class Save from any library:
// "Any.List`1[[Save, Any.Library, Version=...]]" or, without the library, "Any.List`1[Save]".
bool isListOfSave(std::string_view type) {
  const size_t tick = type.find("`1[");
  // A tick at position 0 would mean a type without a name in front of its argument.
  if (tick == std::string_view::npos || tick == 0) return false;
  std::string_view argument = type.substr(tick + 3);
  if (argument.starts_with('[')) {
    if (!argument.ends_with("]]")) return false;
    // Drops the opening bracket and the closing pair: of the ten characters in "[Save, X]]" the
    // seven of "Save, X" remain.
    argument = argument.substr(1, argument.size() - 3);
    const size_t comma = argument.find(',');
    if (comma != std::string_view::npos) {
      // Refuses nested or multiple arguments, which the cut at the first comma would hide:
      // "[[Save, A],[Other, B]]" would otherwise pass as Save. Without a comma, leftover brackets
      // make the final comparison fail.
      if (argument.find_first_of("[]") != std::string_view::npos) return false;
      argument = argument.substr(0, comma);
    }
  } else {
    if (!argument.ends_with(']')) return false;
    argument = argument.substr(0, argument.size() - 1);
  }
  while (argument.ends_with(' ')) argument.remove_suffix(1);
  return argument == kSaveClass;
}

// Index of the member called `name`, or -1.
int memberIndex(const nrbf::ClassInfo& info, std::string_view name) {
  // Looking members up by name makes their order in the stream irrelevant.
  for (size_t i = 0; i < info.memberNames.size(); ++i) {
    if (info.memberNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// Gives null both for a value that is not a reference and for an id the graph lacks, so callers
// need a single test.
const nrbf::Object* referenced(const nrbf::Graph& g, const nrbf::Value& v) {
  return v.isReference() ? g.find(v.ref) : nullptr;
}

bool readTable(const nrbf::Graph& g, const nrbf::Value& v,
               std::array<std::array<int32_t, 6>, 10>& table) {
  const nrbf::Object* a = referenced(g, v);
  if (!a || a->kind != nrbf::Object::Kind::Array) return false;
  if (a->shape != nrbf::ArrayShape::Rectangular || a->lengths.size() != 2 ||
      a->lengths[0] != kRows || a->lengths[1] != kColumns) {
    return false;
  }
  // The element count is checked as well as the declared lengths, because the copy below derives
  // its row and column from the element's position.
  if (a->elementType.type != nrbf::BinaryType::Primitive ||
      a->elementType.primitive != nrbf::PrimitiveType::Int32 ||
      a->elements.size() != static_cast<size_t>(kRows * kColumns)) {
    return false;
  }
  for (size_t k = 0; k < a->elements.size(); ++k) {
    // Row by row: element 13 lands in row 2, column 1, and the last one, 59, in row 9, column 5.
    // The numbers are taken over without a range check.
    table[k / kColumns][k % kColumns] = a->elements[k].value.asInt32();
  }
  return true;
}

// May leave `out` half filled when it returns false; decode() then drops the whole list.
bool readSave(const nrbf::Graph& g, const nrbf::Value& v, PresetRecord& out) {
  const nrbf::Object* s = referenced(g, v);
  if (!s || s->kind != nrbf::Object::Kind::Class) return false;
  const nrbf::ClassInfo& info = g.classOf(*s);
  // Exactly two members are required, so a Save with an additional field is refused.
  if (info.name != kSaveClass || !isLibrary(g, info.libraryId) || info.memberNames.size() != 2) {
    return false;
  }
  const int nameAt = memberIndex(info, "Name");
  const int tableAt = memberIndex(info, "ZaradsArray");
  if (nameAt < 0 || tableAt < 0) return false;
  const nrbf::TypeInfo& nameType = info.memberTypes[nameAt];
  const nrbf::TypeInfo& tableType = info.memberTypes[tableAt];
  if (nameType.type != nrbf::BinaryType::String ||
      tableType.type != nrbf::BinaryType::SystemClass || tableType.className != kTableType) {
    return false;
  }
  const nrbf::Value& name = s->members[nameAt];
  if (name.isNull()) {
    out.name.reset();
  } else {
    const nrbf::Object* str = referenced(g, name);
    if (!str || str->kind != nrbf::Object::Kind::String) return false;
    out.name = str->text;
  }
  return readTable(g, s->members[tableAt], out.table);
}

std::optional<std::vector<PresetRecord>> decode(std::span<const uint8_t> bytes) {
  nrbf::Limits limits;
  // A list of 100 presets is about 30 KB and 300 objects; these bounds leave room for what
  // other writers may add while keeping a hostile file cheap to reject.
  limits.maxInputBytes = size_t{8} << 20;
  limits.maxObjects = 1u << 16;
  limits.maxDepth = 16;
  const nrbf::ReadResult r = nrbf::read(bytes, limits);
  if (!r.ok()) return std::nullopt;
  const nrbf::Graph& g = r.graph;

  const nrbf::Object* list = g.root();
  if (!list || list->kind != nrbf::Object::Kind::Class) return std::nullopt;
  const nrbf::ClassInfo& info = g.classOf(*list);
  if (!isListOfSave(info.name) || info.memberNames.size() != 3) return std::nullopt;
  const int itemsAt = memberIndex(info, "_items");
  const int sizeAt = memberIndex(info, "_size");
  const int versionAt = memberIndex(info, "_version");
  if (itemsAt < 0 || sizeAt < 0 || versionAt < 0) return std::nullopt;
  const nrbf::TypeInfo& itemsType = info.memberTypes[itemsAt];
  if (itemsType.type != nrbf::BinaryType::Class || itemsType.className != kSaveArray ||
      !isLibrary(g, itemsType.libraryId)) {
    return std::nullopt;
  }
  // _version has to be present and an Int32, but its value is not used.
  for (int at : {sizeAt, versionAt}) {
    const nrbf::TypeInfo& t = info.memberTypes[at];
    if (t.type != nrbf::BinaryType::Primitive || t.primitive != nrbf::PrimitiveType::Int32 ||
        !list->members[at].isInt32()) {
      return std::nullopt;
    }
  }
  const int32_t size = list->members[sizeAt].asInt32();

  const nrbf::Object* items = referenced(g, list->members[itemsAt]);
  if (!items || items->kind != nrbf::Object::Kind::Array) return std::nullopt;
  if (items->shape != nrbf::ArrayShape::Single || items->elementType.type != nrbf::BinaryType::Class ||
      items->elementType.className != kSaveClass || !isLibrary(g, items->elementType.libraryId)) {
    return std::nullopt;
  }
  // The size may be below the array's length, which is the list's spare capacity: 5 presets in 8
  // slots pass, 9 do not.
  if (size < 0 || static_cast<uint32_t>(size) > items->elementCount) return std::nullopt;
  // Slots [0, size) must all hold a Save; slots past the size are unused by the list.
  if (items->elements.size() < static_cast<size_t>(size)) return std::nullopt;

  // By now the size is bounded by the elements actually stored, so a wrong _size cannot ask for a
  // huge allocation.
  std::vector<PresetRecord> out(static_cast<size_t>(size));
  for (size_t k = 0; k < out.size(); ++k) {
    const nrbf::ArrayElement& e = items->elements[k];
    // Elements carry their own slot number. If slot 1 were absent, the second stored element would
    // have index 2 instead of 1, and the list is refused rather than shifted.
    if (e.index != k || !readSave(g, e.value, out[k])) return std::nullopt;
  }
  return out;
}

}  // namespace

std::vector<uint8_t> encodePresetList(const std::vector<PresetRecord>& presets) {
  using nrbf::MemberDecl;
  using nrbf::PrimitiveType;
  using nrbf::TypeInfo;
  nrbf::Writer w;
  const int32_t listId = w.newId();
  // Names the list as the root object, which is where decode() starts.
  w.header(listId);
  const int32_t lib = w.newId();
  w.binaryLibrary(lib, kLibrary);

  const MemberDecl listMembers[] = {
      {"_items", TypeInfo::classIn(std::string(kSaveArray), lib)},
      {"_size", TypeInfo::primitiveOf(PrimitiveType::Int32)},
      {"_version", TypeInfo::primitiveOf(PrimitiveType::Int32)},
  };
  w.systemClassWithMembersAndTypes(listId, kListType, listMembers);
  const int32_t itemsId = w.newId();
  const auto size = static_cast<int32_t>(presets.size());
  // Member values carry no names and must follow the order of listMembers; swapping lines here
  // would file a value under the wrong member.
  w.memberReference(itemsId);
  w.int32(size);
  w.int32(size);  // _version: one modification per Add that built the list

  const int32_t capacity = listCapacity(presets.size());
  w.binaryArraySingle(itemsId, capacity, TypeInfo::classIn(std::string(kSaveClass), lib));
  std::vector<int32_t> saveIds;
  saveIds.reserve(presets.size());
  // All references go out first, filling the array's slots. The ids are kept because the Save
  // records that follow must use the same ones in the same order.
  for (size_t i = 0; i < presets.size(); ++i) {
    saveIds.push_back(w.newId());
    w.memberReference(saveIds.back());
  }
  // Fills the array up to its declared capacity: five presets in a capacity of 8 need three nulls.
  w.nullRun(capacity - size);

  const MemberDecl saveMembers[] = {
      {"Name", TypeInfo::string()},
      {"ZaradsArray", TypeInfo::systemClass(std::string(kTableType))},
  };
  std::vector<int32_t> tableIds;
  tableIds.reserve(presets.size());
  for (size_t i = 0; i < presets.size(); ++i) {
    // Only the first Save spells out the class name and members. The later ones point to its id
    // for their layout, so it has to be written before them.
    if (i == 0) {
      w.classWithMembersAndTypes(saveIds[0], kSaveClass, saveMembers, lib);
    } else {
      w.classWithId(saveIds[i], saveIds[0]);
    }
    if (presets[i].name) {
      // The string is written in place as the member's value, while the table is only referenced
      // here and follows after all the Saves.
      w.binaryObjectString(w.newId(), sanitizeUtf8(*presets[i].name));
    } else {
      w.objectNull();
    }
    tableIds.push_back(w.newId());
    w.memberReference(tableIds.back());
  }

  const int32_t lengths[] = {kRows, kColumns};
  for (size_t i = 0; i < presets.size(); ++i) {
    w.binaryArrayRectangular(tableIds[i], lengths, TypeInfo::primitiveOf(PrimitiveType::Int32));
    // Rows go out one after another, the order in which readTable() takes them back.
    for (const auto& row : presets[i].table) {
      for (int32_t v : row) w.int32(v);
    }
  }
  // Closes the stream; nothing may be written after it.
  w.messageEnd();
  return w.take();
}

std::optional<std::vector<PresetRecord>> decodePresetList(std::span<const uint8_t> bytes) {
  try {
    return decode(bytes);
  } catch (...) {  // allocation failure: not readable, like any other fault
    return std::nullopt;
  }
}

}  // namespace fw
