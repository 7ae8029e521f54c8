#pragma once
// Preset files assembled record by record, independently of encodePresetList, with knobs for
// what a standard writer of the format may vary (capacity, shared strings and tables, record
// order, id gaps) and for the faults a reader must survive. Used by the codec tests and by the
// fuzzer's seed generator.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "constructor/preset_codec.h"
#include "platform/nrbf/nrbf_writer.h"

namespace fw::test {

inline const std::string kLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline const std::string kListTypeName =
    "System.Collections.Generic.List`1[[Save, Assembly-CSharp, Version=0.0.0.0, "
    "Culture=neutral, PublicKeyToken=null]]";

struct ListFile {
  std::vector<PresetRecord> entries{};
  int32_t capacity = -1;  // -1: the list's doubling capacity (0, 4, 8, ...)
  std::optional<int32_t> size{};   // written as _size; default: the number of entries
  std::optional<int32_t> version{};  // default: the number of entries
  bool namesReferFirst = false;  // later names are 09 references to the first name's string
  bool shareFirstTable = false;  // later entries refer to the first entry's table
  bool shareFirstSave = false;   // every slot of _items refers to the first Save
  bool tablesBeforeSaves = false;
  int32_t idBase = 1, idStep = 1;  // the k-th id is idBase + k * idStep
  std::string library = kLibraryName;
  std::string listType = kListTypeName;
  std::string saveClass = "Save";
  std::string saveArray = "Save[]";
  std::string tableType = "System.Int32[,]";
  int32_t saveLibrary = 0;  // 0: the library's id; else written as the Save record's library
  std::string saveLibraryName{};  // not empty: the Save record and _items' elements name a
                                  // second library record of this name
  std::vector<std::string> listMembers = {"_items", "_size", "_version"};
  std::vector<std::string> saveMembers = {"Name", "ZaradsArray"};
  int32_t rows = 10, columns = 6;
  nrbf::PrimitiveType tableElement = nrbf::PrimitiveType::Int32;
  nrbf::ArrayShape tableShape = nrbf::ArrayShape::Rectangular;
  bool rawNulls = false;            // write `nulls` instead of the canonical null runs
  std::vector<uint8_t> nulls{};     // raw null records after the entry references
  std::vector<uint8_t> trailing{};  // bytes after MessageEnd
};

inline int32_t doublingCapacity(size_t n) {
  int32_t c = n ? 4 : 0;
  while (static_cast<size_t>(c) < n) c *= 2;
  return c;
}

inline std::vector<uint8_t> build(const ListFile& f) {
  using nrbf::PrimitiveType;
  using nrbf::TypeInfo;
  int k = 0;
  auto id = [&] { return f.idBase + (k++) * f.idStep; };
  const size_t n = f.entries.size();
  const int32_t capacity = f.capacity < 0 ? doublingCapacity(n) : f.capacity;
  const int32_t size = f.size.value_or(static_cast<int32_t>(n));
  const int32_t version = f.version.value_or(static_cast<int32_t>(n));

  nrbf::Writer head;
  const int32_t listId = id();
  head.header(listId);
  const int32_t lib = id();
  head.binaryLibrary(lib, f.library);
  int32_t saveLib = lib;
  if (!f.saveLibraryName.empty()) {
    saveLib = id();
    head.binaryLibrary(saveLib, f.saveLibraryName);
  }
  std::vector<nrbf::MemberDecl> listDecl;
  for (const auto& m : f.listMembers) {
    listDecl.push_back({m, m == "_items" ? TypeInfo::classIn(f.saveArray, lib)
                                         : TypeInfo::primitiveOf(PrimitiveType::Int32)});
  }
  head.systemClassWithMembersAndTypes(listId, f.listType, listDecl);
  const int32_t itemsId = id();
  for (const auto& m : f.listMembers) {
    if (m == "_items") {
      head.memberReference(itemsId);
    } else if (m == "_size") {
      head.int32(size);
    } else if (m == "_version") {
      head.int32(version);
    } else {
      head.int32(0);
    }
  }
  head.binaryArraySingle(itemsId, capacity, TypeInfo::classIn(f.saveClass, saveLib));
  std::vector<int32_t> saveIds;
  for (size_t i = 0; i < n; ++i) {
    saveIds.push_back(f.shareFirstSave && i > 0 ? saveIds[0] : id());
    head.memberReference(saveIds.back());
  }
  if (f.rawNulls) {
    for (uint8_t b : f.nulls) head.byte(b);
  } else {
    head.nullRun(capacity - static_cast<int32_t>(n));
  }

  nrbf::Writer saves;
  std::vector<nrbf::MemberDecl> saveDecl;
  for (const auto& m : f.saveMembers) {
    saveDecl.push_back({m, m == "Name"          ? TypeInfo::string()
                           : m == "ZaradsArray" ? TypeInfo::systemClass(f.tableType)
                                                : TypeInfo::primitiveOf(PrimitiveType::Int32)});
  }
  std::vector<int32_t> tableIds;
  int32_t firstNameId = 0;
  const size_t saveCount = f.shareFirstSave ? (n ? 1 : 0) : n;
  for (size_t i = 0; i < saveCount; ++i) {
    if (i == 0) {
      saves.classWithMembersAndTypes(saveIds[0], f.saveClass, saveDecl,
                                     f.saveLibrary ? f.saveLibrary : saveLib);
    } else {
      saves.classWithId(saveIds[i], saveIds[0]);
    }
    for (const auto& m : f.saveMembers) {
      if (m == "Name") {
        if (!f.entries[i].name) {
          saves.objectNull();
        } else if (f.namesReferFirst && firstNameId) {
          saves.memberReference(firstNameId);
        } else {
          const int32_t s = id();
          if (!firstNameId) firstNameId = s;
          saves.binaryObjectString(s, *f.entries[i].name);
        }
      } else if (m == "ZaradsArray") {
        if (f.shareFirstTable && i > 0) {
          saves.memberReference(tableIds[0]);
        } else {
          tableIds.push_back(id());
          saves.memberReference(tableIds.back());
        }
      } else {
        saves.int32(0);
      }
    }
  }

  nrbf::Writer tables;
  for (size_t t = 0; t < tableIds.size(); ++t) {
    const TypeInfo element = TypeInfo::primitiveOf(f.tableElement);
    if (f.tableShape == nrbf::ArrayShape::Single) {
      tables.binaryArraySingle(tableIds[t], f.rows * f.columns, element);
    } else {
      const int32_t lengths[] = {f.rows, f.columns};
      tables.binaryArrayRectangular(tableIds[t], lengths, element);
    }
    for (int32_t r = 0; r < f.rows; ++r) {
      for (int32_t c = 0; c < f.columns; ++c) {
        const int32_t v = r < 10 && c < 6 ? f.entries[t].table[r][c] : 0;
        if (f.tableElement == PrimitiveType::Int64) {
          tables.int32(v);
          tables.int32(v < 0 ? -1 : 0);
        } else {
          tables.int32(v);
        }
      }
    }
  }

  std::vector<uint8_t> out = head.take();
  const auto& first = f.tablesBeforeSaves ? tables.bytes() : saves.bytes();
  const auto& second = f.tablesBeforeSaves ? saves.bytes() : tables.bytes();
  out.insert(out.end(), first.begin(), first.end());
  out.insert(out.end(), second.begin(), second.end());
  out.push_back(0x0B);
  out.insert(out.end(), f.trailing.begin(), f.trailing.end());
  return out;
}

// A preset with a recognisable table: value 100 * row + column + salt.
inline PresetRecord preset(std::optional<std::string> name, int32_t salt = 0) {
  PresetRecord p;
  p.name = std::move(name);
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 6; ++c) p.table[r][c] = 100 * r + c + salt;
  }
  return p;
}

}  // namespace fw::test
