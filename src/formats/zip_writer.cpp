#include "formats/zip_writer.h"

// next_in of zlib's stream takes const bytes.
#define ZLIB_CONST
#include <zlib.h>

#include <cerrno>
#include <limits>

#include "store/byte_io.h"

namespace nivarel {
namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersionNeeded = 20;  // deflate
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;
// The offsets of an entry's CRC and sizes within its local header.
constexpr std::uint64_t kLocalCrcOffset = 14;
// Without Zip64 records, sizes and offsets must stay below 4 GiB; a workbook stays far below.
constexpr std::uint64_t kZipLimit = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kDeflateChunk = 1 << 16;

void FixedFields(ByteWriter& out, std::uint32_t crc, std::uint64_t packedSize, std::uint64_t size,
                 std::size_t nameLength) {
  out.U16(kVersionNeeded);
  out.U16(0);  // flags
  out.U16(kMethodDeflate);
  out.U16(0);  // time 00:00:00
  out.U16(kDosDate1980);
  out.U32(crc);
  out.U32(static_cast<std::uint32_t>(packedSize));
  out.U32(static_cast<std::uint32_t>(size));
  out.U16(static_cast<std::uint16_t>(nameLength));
  out.U16(0);  // extra field length
}

}  // namespace

struct ZipWriter::Stream {
  z_stream z{};
  bool ready = false;
};

ZipWriter::ZipWriter(OutputFile& file) : file_(file), stream_(std::make_unique<Stream>()) {
  // A raw deflate stream (no zlib header), as zip entries hold it.
  stream_->ready = deflateInit2(&stream_->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                                Z_DEFAULT_STRATEGY) == Z_OK;
  if (!stream_->ready) error_ = ENOMEM;
}

ZipWriter::~ZipWriter() {
  if (stream_->ready) deflateEnd(&stream_->z);
}

void ZipWriter::BeginEntry(std::string_view name) {
  if (inEntry_) Fail(EINVAL);
  inEntry_ = true;
  entries_.push_back({std::string(name), file_.Position(), 0, 0, 0});
  ByteWriter header;
  header.U32(kLocalHeaderSignature);
  FixedFields(header, 0, 0, 0,
              name.size());  // CRC and sizes are filled in at the end
  header.Bytes(name.data(), name.size());
  file_.Write(header.bytes());
  if (stream_->ready && deflateReset(&stream_->z) != Z_OK) Fail(ENOMEM);
}

void ZipWriter::Append(std::string_view bytes) {
  // Once a write has failed, the rest need not be packed.
  if (!inEntry_ || error_ != 0 || !file_.ok()) return;
  Entry& entry = entries_.back();
  entry.size += bytes.size();
  // crc32 takes at most 4 GiB a call; the chunks given here are far smaller.
  entry.crc = static_cast<std::uint32_t>(crc32(
      entry.crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  Deflate(bytes, Z_NO_FLUSH);
}

void ZipWriter::Deflate(std::string_view bytes, int flush) {
  z_stream& z = stream_->z;
  z.next_in = reinterpret_cast<const Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  std::uint8_t out[kDeflateChunk];
  int status = Z_OK;
  do {
    z.next_out = out;
    z.avail_out = sizeof out;
    status = deflate(&z, flush);
    if (status == Z_STREAM_ERROR) {
      Fail(ENOMEM);
      return;
    }
    const std::size_t produced = sizeof out - z.avail_out;
    entries_.back().packedSize += produced;
    file_.Write(std::span<const std::uint8_t>(out, produced));
  } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
}

void ZipWriter::EndEntry() {
  if (!inEntry_) {
    Fail(EINVAL);
    return;
  }
  inEntry_ = false;
  if (error_ != 0 || !file_.ok()) return;
  Deflate({}, Z_FINISH);
  const Entry& entry = entries_.back();
  if (entry.size > kZipLimit || entry.packedSize > kZipLimit || file_.Position() > kZipLimit) {
    Fail(EFBIG);
    return;
  }
  ByteWriter fields;
  fields.U32(entry.crc);
  fields.U32(static_cast<std::uint32_t>(entry.packedSize));
  fields.U32(static_cast<std::uint32_t>(entry.size));
  file_.WriteAt(entry.headerOffset + kLocalCrcOffset, fields.bytes());
}

void ZipWriter::AddEntry(std::string_view name, std::string_view content) {
  BeginEntry(name);
  Append(content);
  EndEntry();
}

void ZipWriter::Fail(int errorNumber) {
  if (error_ == 0) error_ = errorNumber;
}

WriteResult ZipWriter::Finish() {
  if (inEntry_) Fail(EINVAL);
  const std::uint64_t directoryOffset = file_.Position();
  ByteWriter directory;
  for (const Entry& entry : entries_) {
    directory.U32(kCentralHeaderSignature);
    directory.U16(kVersionNeeded);  // made by: MS-DOS, version 2.0
    FixedFields(directory, entry.crc, entry.packedSize, entry.size, entry.name.size());
    directory.U16(0);  // comment length
    directory.U16(0);  // disk number
    directory.U16(0);  // internal attributes
    directory.U32(0);  // external attributes
    directory.U32(static_cast<std::uint32_t>(entry.headerOffset));
    directory.Bytes(entry.name.data(), entry.name.size());
  }
  const std::uint64_t directorySize = directory.bytes().size();
  if (directoryOffset + directorySize > kZipLimit || entries_.size() > 0xFFFF) Fail(EFBIG);
  directory.U32(kEndSignature);
  directory.U16(0);  // this disk
  directory.U16(0);  // disk of the directory
  directory.U16(static_cast<std::uint16_t>(entries_.size()));
  directory.U16(static_cast<std::uint16_t>(entries_.size()));
  directory.U32(static_cast<std::uint32_t>(directorySize));
  directory.U32(static_cast<std::uint32_t>(directoryOffset));
  directory.U16(0);  // comment length
  file_.Write(directory.bytes());
  if (!file_.ok()) return file_.result();
  return error_ == 0 ? WriteResult::Success() : WriteResult::Failure(error_);
}

}  // namespace nivarel
