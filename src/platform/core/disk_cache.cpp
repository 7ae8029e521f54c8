/*
 * Stores payloads as checksummed files in a folder per build, and packs and unpacks the fields
 * inside them. One hash of build, kind and inputs gives both the file name and the key in the
 * header, so reading recomputes it and compares. Writing goes to a temporary file that is renamed
 * once complete, and reading accepts a payload only after its header, length and checksum agree.
 * The reader and writer of fields share no description of the layout, so both sides must handle
 * the same fields in the same order.
 */
#include "platform/core/disk_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#if defined(__linux__)
#include <link.h>
#endif

#include "platform/core/log.h"

namespace fw {
namespace {

constexpr char kMagic[8] = {'F', 'W', 'C', 'A', 'C', 'H', 'E', '1'};
// Changing this layout also means changing the fixed offsets 8, 16 and 24 used by read and write.
constexpr size_t kHeaderSize = 8 + 8 + 8 + 8;  // magic, key, payload size, payload checksum
// Larger payloads are not kept (nor read): a cache entry is a few megabytes at most.
constexpr uint64_t kMaxPayload = 256u << 20;

// Passing an earlier result as `h` continues the hash, which lets key() chain several pieces
// without joining them in memory.
uint64_t fnv1a(std::span<const uint8_t> bytes, uint64_t h = 1469598103934665603ull) {
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}
std::span<const uint8_t> asBytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// The lowest byte goes first whatever the machine's own order, so 0x0102 is stored as 02 01 and
// six zeros.
void putU64(uint8_t* at, uint64_t v) {
  for (int i = 0; i < 8; ++i) at[i] = uint8_t(v >> (8 * i));
}
uint64_t getU64(const uint8_t* at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(at[i]) << (8 * i);
  return v;
}

std::string hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

DiskCache::DiskCache(std::filesystem::path folder, std::string build)
    : folder_(std::move(folder)), build_(std::move(build)) {}

// Walks the note segments of the loaded program in memory, so the executable file need not be
// found or opened. Outside Linux the result stays empty, which leaves the cache from forUser()
// disabled.
std::string DiskCache::executableBuildId() {
  std::string id;
#if defined(__linux__)
  // The main program is the first object dl_iterate_phdr reports; its build id is a note.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        auto& found = *static_cast<std::string*>(out);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const auto* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
          const uint8_t* end = p + ph.p_memsz;
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const uint8_t* name = p + sizeof(ElfW(Nhdr));
            // Name and description are each padded to 4 bytes, so the step is rounded up: a length
            // of 5 takes 8 bytes.
            const uint8_t* desc = name + ((note->n_namesz + 3) & ~3u);
            if (desc + note->n_descsz > end) break;
            // The name's length of 4 includes its closing zero byte, which memcmp checks as well.
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              for (uint32_t k = 0; k < note->n_descsz; ++k) {
                char byte[3];
                std::snprintf(byte, sizeof byte, "%02x", desc[k]);
                found += byte;
              }
              return 1;
            }
            p = desc + ((note->n_descsz + 3) & ~3u);
          }
        }
        return 1;  // only the main program
      },
      &id);
#endif
  return id;
}

DiskCache DiskCache::forUser() {
#if defined(__EMSCRIPTEN__)
  return {};
#else
  std::filesystem::path folder;
  // A variable that is set but empty turns the cache off here, while an empty XDG_CACHE_HOME
  // merely falls through to HOME.
  if (const char* own = std::getenv("FW_CACHE_DIR")) {
    if (!*own || std::string_view(own) == "off") return {};
    folder = own;
  } else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
    folder = std::filesystem::path(xdg) / "fireworks";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::filesystem::path(home) / ".cache" / "fireworks";
  } else {
    return {};
  }
  return DiskCache(std::move(folder), executableBuildId());
#endif
}

uint64_t DiskCache::key(std::string_view kind, std::span<const uint8_t> inputs) const {
  // Lengths go in too, so that no two different (build, kind, inputs) run together alike.
  uint64_t h = fnv1a(asBytes(build_));
  // Without the sizes, kind "ab" with inputs "c" would hash like kind "a" with inputs "bc"; here
  // 2, 1 and 1, 2 tell them apart.
  uint8_t sizes[16];
  putU64(sizes, kind.size());
  putU64(sizes + 8, inputs.size());
  h = fnv1a(sizes, h);
  h = fnv1a(asBytes(kind), h);
  return fnv1a(inputs, h);
}

std::filesystem::path DiskCache::entryPath(std::string_view kind, std::span<const uint8_t> inputs) const {
  return buildFolder() / (std::string(kind) + "-" + hex(key(kind, inputs)) + ".bin");
}

std::filesystem::path DiskCache::buildFolder() const { return folder_ / ("build-" + hex(fnv1a(asBytes(build_)))); }

// Every direct child of the cache folder except this build's own is a candidate, judged by its
// last write time; reading entries does not renew it. A missing folder sets `ec` and the loop does
// not run.
void DiskCache::dropOtherBuilds(std::chrono::seconds unusedFor) const {
  if (!enabled()) return;
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  const std::filesystem::path own = buildFolder();
  // Paths are collected first and removed afterwards, so the directory does not change under the
  // iterator.
  std::vector<std::filesystem::path> stale;
  for (auto it = std::filesystem::directory_iterator(folder_, ec); !ec && it != std::filesystem::end(it); it.increment(ec)) {
    std::error_code timeError;
    const auto written = it->last_write_time(timeError);
    if (it->path() != own && !timeError && now - written >= unusedFor) stale.push_back(it->path());
  }
  for (const std::filesystem::path& p : stale) std::filesystem::remove_all(p, ec);
}

std::optional<std::vector<uint8_t>> DiskCache::read(std::string_view kind, std::span<const uint8_t> inputs) const {
  if (!enabled()) return std::nullopt;
  const std::filesystem::path path = entryPath(kind, inputs);
  std::error_code ec;
  const uintmax_t fileSize = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;  // not made yet
  auto bad = [&](const char* why) -> std::optional<std::vector<uint8_t>> {
    logWarning("cache entry " + path.string() + " " + why + "; it is made again");
    return std::nullopt;
  };
  std::ifstream in(path, std::ios::binary);
  uint8_t header[kHeaderSize];
  // The size test also keeps the subtraction of kHeaderSize further down from wrapping around.
  if (fileSize < kHeaderSize || !in.read(reinterpret_cast<char*>(header), kHeaderSize)) return bad("is cut short");
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return bad("is not a cache entry");
  if (getU64(header + 8) != key(kind, inputs)) return bad("belongs to other inputs");
  const uint64_t size = getU64(header + 16);
  // Both size checks come before the allocation, so a damaged header cannot ask for more memory
  // than the file's real length or kMaxPayload.
  if (size != fileSize - kHeaderSize) return bad("is not as long as its header says");
  if (size > kMaxPayload) return bad("is too large");
  std::vector<uint8_t> payload(size);
  if (!in.read(reinterpret_cast<char*>(payload.data()), std::streamsize(size))) return bad("cannot be read");
  if (fnv1a(payload) != getU64(header + 24)) return bad("is damaged (its checksum does not match)");
  return payload;
}

std::optional<std::vector<uint8_t>> DiskCache::read(std::string_view kind, std::string_view inputs) const {
  return read(kind, asBytes(inputs));
}

void DiskCache::write(std::string_view kind, std::span<const uint8_t> inputs, std::span<const uint8_t> payload) const {
  if (!enabled() || payload.size() > kMaxPayload) return;
  std::error_code ec;
  // An error here is not examined: without the folder the stream below fails to open, and that is
  // what gets reported.
  std::filesystem::create_directories(buildFolder(), ec);
  const std::filesystem::path path = entryPath(kind, inputs);
  // A name of its own per writer, so that two processes writing the same entry never mix.
  std::random_device seed;
  // The temporary file sits beside the final one, so the rename stays within one folder and
  // replaces an older entry in a single step.
  const std::filesystem::path temporary = path.string() + "." + hex((uint64_t(seed()) << 32) | seed()) + ".tmp";
  uint8_t header[kHeaderSize];
  std::memcpy(header, kMagic, sizeof kMagic);
  putU64(header + 8, key(kind, inputs));
  putU64(header + 16, payload.size());
  putU64(header + 24, fnv1a(payload));
  // The inner block closes the stream before the rename; the explicit flush brings a late write
  // error into `ok` while it can still stop the entry from being put in place.
  bool ok = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    ok = out && out.write(reinterpret_cast<const char*>(header), kHeaderSize) &&
         out.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size())) && out.flush();
  }
  if (ok) std::filesystem::rename(temporary, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temporary, ec);
    logWarning("cannot keep " + path.string() + " in the cache (" + (ok ? ec.message() : "write failed") +
               "); it is made again next time");
  }
}

void DiskCache::write(std::string_view kind, std::string_view inputs, std::span<const uint8_t> payload) const {
  write(kind, asBytes(inputs), payload);
}

void CacheWriter::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) out_.push_back(uint8_t(v >> (8 * i)));
}
// Copies the bits rather than converting the value, so negative zero and NaN come back as they
// were.
void CacheWriter::f32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  u32(bits);
}
void CacheWriter::bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
// The length goes first because the text has no terminator; it may therefore contain zero bytes.
void CacheWriter::text(std::string_view s) {
  u32(uint32_t(s.size()));
  bytes(asBytes(s));
}

// The result is a view into the input, not a copy, so the input must outlive it. A failed read
// leaves at_ where it was.
std::span<const uint8_t> CacheReader::bytes(size_t n) {
  // at_ never exceeds the size, so the subtraction cannot wrap, whereas at_ + n could for a huge
  // `n`.
  if (!ok_ || in_.size() - at_ < n) {
    ok_ = false;
    return {};
  }
  const auto out = in_.subspan(at_, n);
  at_ += n;
  return out;
}
uint32_t CacheReader::u32() {
  const auto b = bytes(4);
  // Four bytes were asked for, so an empty result can only mean failure; the 0 is told from a
  // stored 0 by ok().
  if (b.empty()) return 0;
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
float CacheReader::f32() {
  const uint32_t bits = u32();
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
std::string CacheReader::text() {
  const uint32_t n = u32();
  // The length is checked against the remaining input before a string is built, so a wrong one
  // costs no allocation.
  const auto b = bytes(n);
  return ok_ ? std::string(b.begin(), b.end()) : std::string();
}

}  // namespace fw
