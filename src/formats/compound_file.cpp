/*
 * Writes a version 3 compound file holding a single stream, in one pass. The constructor reserves
 * the header sector, and Append writes stream bytes straight to the file. Finish pads the stream
 * to whole sectors and uses PlanSectors to place the directory, the allocation table and the
 * table-extension sectors after it. It writes those sectors and only then writes the header at
 * offset 0, because the header's counts come from that plan. FatEntry, FatSectorId and Header all
 * read the same SectorPlan.
 */
#include "formats/compound_file.h"

#include <vector>

#include "store/byte_io.h"

namespace nivarel {
namespace {

constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint32_t kIdsPerSector = CompoundFileWriter::kSectorSize / 4;  // 128
constexpr std::uint32_t kHeaderDifatEntries = 109;
// Each table sector holds 128 four-byte sector ids. An extension sector uses 127 of them for table
// sector ids and its last to link the next extension sector.
constexpr std::uint32_t kDifatEntriesPerSector = kIdsPerSector - 1;  // the last links onwards
// Streams below this size would belong in the mini stream; ours is padded up to it instead.
constexpr std::uint64_t kMiniStreamCutoff = 4096;
// The largest sector count Finish allows; the marker values above lie outside the ids it can
// reach.
constexpr std::uint64_t kMaxSectors = 0xFFFFFFFA;

// Where the sectors after the stream go: the directory, then the allocation table, then the
// extension of the header's table of allocation sectors.
struct SectorPlan {
  std::uint32_t streamSectors = 0;
  std::uint32_t fatSectors = 0;
  std::uint32_t difatSectors = 0;

  std::uint32_t directory() const { return streamSectors; }
  std::uint32_t firstFat() const { return streamSectors + 1; }
  std::uint32_t firstDifat() const { return firstFat() + fatSectors; }
  std::uint64_t total() const {
    return std::uint64_t{streamSectors} + 1 + fatSectors + difatSectors;
  }
};

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
  return (a + b - 1) / b;
}

// The table must also list its own sectors, so its size depends on itself, and this repeats until
// the counts stop changing. For 20000 stream sectors, 20001 sectors need 157 table sectors and one
// extension sector. Then 20159 sectors need 158, and 20160 still need 158, so that plan is
// returned.
SectorPlan PlanSectors(std::uint32_t streamSectors) {
  SectorPlan plan{.streamSectors = streamSectors};
  for (;;) {
    const auto fat = static_cast<std::uint32_t>(CeilDiv(plan.total(), kIdsPerSector));
    const auto difat = static_cast<std::uint32_t>(
        fat > kHeaderDifatEntries ? CeilDiv(fat - kHeaderDifatEntries, kDifatEntriesPerSector) : 0);
    if (fat == plan.fatSectors && difat == plan.difatSectors) return plan;
    plan.fatSectors = fat;
    plan.difatSectors = difat;
  }
}

void DirectoryEntry(ByteWriter& out, std::u16string_view name, std::uint8_t type,
                    std::uint32_t child, std::uint32_t start, std::uint64_t size) {
  const std::size_t before = out.bytes().size();
  for (const char16_t c : name) out.U16(c);
  out.Zeros(64 - 2 * name.size());
  // The name length is in bytes and counts the terminating zero: "Root Entry" gives 22, and unused
  // entries give 0.
  out.U16(name.empty() ? 0 : static_cast<std::uint16_t>(2 * (name.size() + 1)));
  out.U8(type);
  out.U8(type == 0 ? 0 : 1);  // black: a tree of one node per level is trivially balanced
  out.U32(kNoStream);         // left sibling
  out.U32(kNoStream);         // right sibling
  out.U32(child);
  out.Zeros(16 + 4 + 8 + 8);  // class id, state bits, creation and modification times
  out.U32(start);
  out.U32(static_cast<std::uint32_t>(size));
  out.U32(static_cast<std::uint32_t>(size >> 32));
  out.Zeros(128 - (out.bytes().size() - before));
}

std::vector<std::uint8_t> DirectorySector(std::string_view name, std::uint64_t streamSize) {
  ByteWriter out;
  // The root's child is entry 1, the stream. The root starts at kEndOfChain because there is no
  // mini stream, and the stream starts at sector 0, just after the header. Four 128-byte entries
  // fill exactly one sector.
  DirectoryEntry(out, u"Root Entry", 5, 1, kEndOfChain, 0);
  const std::u16string streamName(name.begin(), name.end());
  DirectoryEntry(out, streamName, 2, kNoStream, 0, streamSize);
  DirectoryEntry(out, u"", 0, kNoStream, 0, 0);
  DirectoryEntry(out, u"", 0, kNoStream, 0, 0);
  return out.bytes();
}

std::uint32_t FatEntry(const SectorPlan& plan, std::uint64_t sector) {
  if (sector >= plan.total()) return kFreeSector;
  if (sector < plan.streamSectors) {
    // Stream sectors chain to the next one in order: with 8 stream sectors, sectors 0 to 6 link to
    // 1 to 7, and sector 7 ends the chain.
    return sector + 1 == plan.streamSectors ? kEndOfChain : static_cast<std::uint32_t>(sector + 1);
  }
  if (sector == plan.directory()) return kEndOfChain;
  return sector < plan.firstDifat() ? kFatSector : kDifatSector;
}

std::uint32_t FatSectorId(const SectorPlan& plan, std::uint64_t index) {
  return index < plan.fatSectors ? plan.firstFat() + static_cast<std::uint32_t>(index)
                                 : kFreeSector;
}

std::vector<std::uint8_t> Header(const SectorPlan& plan) {
  ByteWriter out;
  for (const std::uint8_t b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) out.U8(b);
  out.Zeros(16);     // class id
  out.U16(0x003E);   // minor version
  out.U16(0x0003);   // major version 3: 512-byte sectors
  out.U16(0xFFFE);   // little-endian
  out.U16(9);        // sector size 2^9
  out.U16(6);        // mini sector size 2^6
  out.Zeros(6 + 4);  // reserved; directory sector count (always 0 in version 3)
  out.U32(plan.fatSectors);
  out.U32(plan.directory());
  out.U32(0);  // transaction signature
  out.U32(static_cast<std::uint32_t>(kMiniStreamCutoff));
  out.U32(kEndOfChain);  // no mini allocation table
  out.U32(0);
  out.U32(plan.difatSectors ? plan.firstDifat() : kEndOfChain);
  out.U32(plan.difatSectors);
  // The header lists the first 109 table sectors; any others are listed in extension sectors, and
  // unused slots are marked free.
  for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i) out.U32(FatSectorId(plan, i));
  return out.bytes();
}

}  // namespace

CompoundFileWriter::CompoundFileWriter(OutputFile& file) : file_(file) {
  // This places the stream at offset 512, which is sector 0, and it is why StreamSize is the
  // position minus one sector.
  const std::vector<std::uint8_t> reserved(kSectorSize, 0);
  file_.Write(reserved);  // the header, written last
}

void CompoundFileWriter::Append(std::span<const std::uint8_t> bytes) {
  file_.Write(bytes);
}

bool CompoundFileWriter::Finish(std::string_view name) {
  // A stream shorter than 4096 bytes is padded with zeros to 4096 and recorded at that size. A
  // 1000-byte stream becomes 8 sectors, with 3096 zero bytes after it.
  const std::uint64_t streamSize = std::max(StreamSize(), kMiniStreamCutoff);
  const std::uint64_t streamSectors = CeilDiv(streamSize, kSectorSize);
  // Bounds the total sector count, the stream plus about one table sector per 128, before that
  // count is narrowed to 32 bits.
  if (streamSectors + streamSectors / kIdsPerSector + 8 > kMaxSectors) return false;
  const std::vector<std::uint8_t> zeros(streamSectors * kSectorSize - StreamSize(), 0);
  file_.Write(zeros);

  const SectorPlan plan = PlanSectors(static_cast<std::uint32_t>(streamSectors));
  file_.Write(DirectorySector(name, streamSize));
  ByteWriter sector;
  for (std::uint64_t id = 0; id < std::uint64_t{plan.fatSectors} * kIdsPerSector; ++id) {
    sector.U32(FatEntry(plan, id));
    if (sector.bytes().size() == kSectorSize) {
      file_.Write(sector.bytes());
      sector.bytes().clear();
    }
  }
  // Extension sectors continue the list of table sector ids from index 109.
  std::uint64_t next = kHeaderDifatEntries;
  for (std::uint32_t d = 0; d < plan.difatSectors; ++d) {
    for (std::uint32_t i = 0; i < kDifatEntriesPerSector; ++i)
      sector.U32(FatSectorId(plan, next++));
    // The last slot links to the next extension sector, which directly follows, or ends the chain.
    sector.U32(d + 1 < plan.difatSectors ? plan.firstDifat() + d + 1 : kEndOfChain);
    file_.Write(sector.bytes());
    sector.bytes().clear();
  }
  return file_.WriteAt(0, Header(plan));
}

}  // namespace nivarel
