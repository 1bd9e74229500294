#include "helpers/utils/zip_crypto.h"

#include "helpers/utils/large_buffer.h"

#include <QHash>
#include <QtEndian>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

constexpr quint32 kEocdSignature = 0x06054b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kZip64EocdSignature = 0x06064b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr qint64 kAllOnes32 = 0xFFFFFFFFLL;
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr quint16 kAesExtraId = 0x9901;
constexpr quint16 kAesMethod = 99;
constexpr qint64 kMaxGapCandidate = qint64(64) * 1024 * 1024;
constexpr qint64 kChunk = 64 * 1024;

// Little-endian reads over the archive; a read outside it throws.
class Bytes {
 public:
  explicit Bytes(const QByteArray& data)
      : _p(reinterpret_cast<const uchar*>(data.constData())), _n(data.size()) {}

  qint64 size() const { return _n; }
  bool fits(qint64 pos, qint64 length) const {
    return pos >= 0 && length >= 0 && pos <= _n && length <= _n - pos;
  }
  const uchar* at(qint64 pos, qint64 length) const {
    need(pos, length);
    return _p + pos;
  }
  quint16 u16(qint64 pos) const {
    const uchar* p = at(pos, 2);
    return quint16(p[0] | p[1] << 8);
  }
  quint32 u32(qint64 pos) const {
    const uchar* p = at(pos, 4);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
  }
  // Eight bytes as a signed number: a value with the top bit set reads as negative and is refused by
  // the range checks.
  qint64 u64(qint64 pos) const { return qint64(quint64(u32(pos)) | quint64(u32(pos + 4)) << 32); }

 private:
  void need(qint64 pos, qint64 length) const {
    if (!fits(pos, length)) throw ZipArchiveFormatException("read past the end of the archive");
  }

  const uchar* _p;
  qint64 _n;
};

struct AesExtra {
  quint8 strength = 0;
  quint16 method = 0;
};

// One central directory header as read.
struct CdFile {
  QString name;
  quint16 flags = 0;
  quint16 method = 0;
  quint16 modTime = 0;
  quint16 modDate = 0;
  quint32 crc32 = 0;
  qint64 compressedSize = 0;
  qint64 uncompressedSize = 0;
  qint64 localHeaderOffset = 0;
  bool hasAesMarker = false;
  std::optional<AesExtra> aesExtra;
  qint64 centralDirectoryOffset = 0;

  bool usesAes() const { return hasAesMarker || aesExtra.has_value() || method == kAesMethod; }
  bool isDirectory() const { return name.endsWith(u'/') || name.endsWith(u'\\'); }
};

struct CentralDirectory {
  qint64 offset = 0;
  qint64 size = 0;
};

// ---- Finding the central directory ----

std::optional<qint64> findEocd(const Bytes& d) {
  if (d.size() < 22) return std::nullopt;
  const qint64 first = d.size() - 22;
  const qint64 last = std::max<qint64>(0, first - 65535);
  for (qint64 pos = first; pos >= last; --pos) {
    if (d.u32(pos) != kEocdSignature) continue;
    if (d.fits(pos, 22 + qint64(d.u16(pos + 20)))) return pos;
  }
  return std::nullopt;
}

std::optional<CentralDirectory> readZip64Eocd(const Bytes& d, qint64 eocd) {
  if (eocd < 20) return std::nullopt;
  const qint64 locator = eocd - 20;
  if (d.u32(locator) != kZip64LocatorSignature) return std::nullopt;
  const qint64 record = d.u64(locator + 8);
  if (!d.fits(record, 56) || d.u32(record) != kZip64EocdSignature) return std::nullopt;
  return CentralDirectory{d.u64(record + 48), d.u64(record + 40)};
}

std::optional<CentralDirectory> findCentralDirectory(const Bytes& d) {
  const std::optional<qint64> eocd = findEocd(d);
  if (!eocd) return std::nullopt;
  CentralDirectory cd{d.u32(*eocd + 16), d.u32(*eocd + 12)};
  if (cd.size == kAllOnes32 || cd.offset == kAllOnes32) {
    const std::optional<CentralDirectory> zip64 = readZip64Eocd(d, *eocd);
    if (!zip64) return std::nullopt;
    cd = *zip64;
  }
  if (!d.fits(cd.offset, cd.size)) return std::nullopt;
  return cd;
}

// ---- Extra fields ----

// Calls `visit(id, dataPos, dataSize)` for each block until it returns false or a block does not fit.
template <typename Visit>
void forEachExtraBlock(const Bytes& d, qint64 start, qint64 length, Visit visit) {
  const qint64 end = start + length;
  qint64 pos = start;
  while (pos + 4 <= end) {
    const quint16 id = d.u16(pos);
    const qint64 size = d.u16(pos + 2);
    if (pos + 4 + size > end) return;
    if (!visit(id, pos + 4, size)) return;
    pos += 4 + size;
  }
}

void readZip64Extra(const Bytes& d, qint64 start, qint64 length, CdFile& file) {
  forEachExtraBlock(d, start, length, [&](quint16 id, qint64 data, qint64 size) {
    if (id != kZip64ExtraId) return true;
    const qint64 end = data + size;
    qint64 cursor = data;
    for (qint64* field : {&file.uncompressedSize, &file.compressedSize, &file.localHeaderOffset}) {
      if (*field == kAllOnes32 && cursor + 8 <= end) {
        *field = d.u64(cursor);
        cursor += 8;
      }
    }
    return false;
  });
}

std::optional<AesExtra> readAesExtra(const Bytes& d, qint64 start, qint64 length) {
  std::optional<AesExtra> found;
  forEachExtraBlock(d, start, length, [&](quint16 id, qint64 data, qint64 size) {
    if (id != kAesExtraId || size < 7) return true;
    found = AesExtra{d.at(data + 4, 1)[0], d.u16(data + 5)};
    return false;
  });
  return found;
}

bool extraHasId(const Bytes& d, qint64 start, qint64 length, quint16 wanted) {
  bool found = false;
  forEachExtraBlock(d, start, length, [&](quint16 id, qint64, qint64) {
    found = id == wanted;
    return !found;
  });
  return found;
}

// ---- Central directory headers ----

QList<CdFile> readCentralHeaders(const Bytes& d, const CentralDirectory& cd, const ZipReadLimits& limits) {
  QList<CdFile> files;
  const qint64 end = cd.offset + cd.size;
  qint64 pos = cd.offset;
  while (pos + 46 <= end && d.u32(pos) == kCentralSignature) {
    if (files.size() >= limits.maxEntryCount) {
      throw ZipArchiveLimitException("the archive holds more files than can be opened");
    }
    const qint64 nameLength = d.u16(pos + 28);
    const qint64 extraLength = d.u16(pos + 30);
    const qint64 commentLength = d.u16(pos + 32);
    if (!d.fits(pos + 46, nameLength)) break;

    CdFile file;
    file.name = QString::fromUtf8(reinterpret_cast<const char*>(d.at(pos + 46, nameLength)), nameLength);
    file.flags = d.u16(pos + 8);
    file.method = d.u16(pos + 10);
    file.modTime = d.u16(pos + 12);
    file.modDate = d.u16(pos + 14);
    file.crc32 = d.u32(pos + 16);
    file.compressedSize = d.u32(pos + 20);
    file.uncompressedSize = d.u32(pos + 24);
    file.localHeaderOffset = d.u32(pos + 42);
    file.centralDirectoryOffset = cd.offset;

    const qint64 extraStart = pos + 46 + nameLength;
    const qint64 extraSize = d.fits(extraStart, extraLength) ? extraLength : 0;
    readZip64Extra(d, extraStart, extraSize, file);
    file.aesExtra = readAesExtra(d, extraStart, extraSize);
    file.hasAesMarker = extraHasId(d, extraStart, extraSize, kAesExtraId);
    files.append(std::move(file));

    pos += 46 + nameLength + extraLength + commentLength;
  }
  return files;
}

// For each header, where its data ends when no size can be trusted: the local header offset of the
// first later header (central directory order) that starts further on, else the central directory.
std::vector<qint64> nextLocalOffsets(const QList<CdFile>& files) {
  std::vector<qint64> next(files.size());
  std::vector<qint64> stack;  // offsets of later headers, strictly increasing from top to bottom
  for (qsizetype i = files.size() - 1; i >= 0; --i) {
    const qint64 own = files[i].localHeaderOffset;
    while (!stack.empty() && stack.back() <= own) stack.pop_back();
    next[i] = stack.empty() ? files[i].centralDirectoryOffset : stack.back();
    stack.push_back(own);
  }
  return next;
}

// ---- Local headers and payloads ----

std::optional<qint64> localDataStart(const Bytes& d, const CdFile& file) {
  const qint64 offset = file.localHeaderOffset;
  if (!d.fits(offset, 30) || d.u32(offset) != kLocalSignature) return std::nullopt;
  const qint64 start = offset + 30 + d.u16(offset + 26) + d.u16(offset + 28);
  if (start > d.size()) return std::nullopt;
  return start;
}

struct Span {
  qint64 start = 0;
  qint64 length = 0;
};

std::vector<Span> payloadCandidates(const Bytes& d, const CdFile& file, qint64 nextLocal) {
  std::vector<Span> spans;
  const std::optional<qint64> start = localDataStart(d, file);
  if (!start) return spans;
  const auto add = [&](qint64 length) {
    if (length <= 0 || length == kAllOnes32 || !d.fits(*start, length)) return;
    for (const Span& s : spans) {
      if (s.length == length) return;
    }
    spans.push_back({*start, length});
  };
  add(file.compressedSize);
  add(d.u32(file.localHeaderOffset + 18));
  if (spans.empty()) {
    // A data descriptor with zero sizes in both headers: the data runs up to the next header, less
    // the descriptor (12 bytes, or 16 with its signature) when bit 3 says one follows.
    const qint64 gap = nextLocal - *start;
    if (gap > 12 && gap < kMaxGapCandidate) {
      add(gap);
      if (file.flags & 0x0008) {
        add(gap - 12);
        add(gap - 16);
      }
    }
  }
  return spans;
}

// ---- Decompression within the limits ----

// The unpacked bytes kept so far in one pass over an archive.
struct Budget {
  const ZipReadLimits& limits;
  qint64 used = 0;
};

// How far one file may unpack: its share of what the pass may still keep, and at most a ratio of its
// packed size.
struct FileCap {
  qint64 bytes = 0;
  bool isTotal = false;  // the pass's total is the nearer limit
};

FileCap fileCap(const Budget& budget, qint64 packed) {
  const ZipReadLimits& limits = budget.limits;
  const qint64 remaining = std::max<qint64>(0, limits.maxTotalUnpackedBytes - budget.used);
  const qint64 byRatio = std::max(limits.ratioFreeBytes, packed * limits.maxUnpackedRatio);
  return {std::min(remaining, byRatio), remaining <= byRatio};
}

// Decompresses one file's data fed in pieces into a buffer whose size is fixed beforehand (`room`): the
// buffer never grows, so it is never copied and never holds more than the file. Output beyond the room is
// only counted, with its CRC-32, in a scratch chunk; passing the file's cap throws at once.
class Unpacker {
 public:
  Unpacker(quint16 method, qint64 room, FileCap cap) : _method(method), _room(room), _cap(cap) {
    if (method == 8) {
      std::memset(&_z, 0, sizeof _z);
      _open = inflateInit2(&_z, -MAX_WBITS) == Z_OK;
    } else if (method == 12) {
      std::memset(&_bz, 0, sizeof _bz);
      _open = BZ2_bzDecompressInit(&_bz, 0, 0) == BZ_OK;
    } else {
      _open = method == 0;
    }
    if (!_open) return;
    // Exactly the room: a byte array made to a size is allocated to that size, where a resize would
    // round up to a power of two.
    if (room > 0) {
      _out = QByteArray(qsizetype(room), Qt::Uninitialized);
      adviseLargeBuffer(_out.data(), room);
    }
  }
  ~Unpacker() {
    if (!_open) return;
    if (_method == 8) inflateEnd(&_z);
    if (_method == 12) BZ2_bzDecompressEnd(&_bz);
  }
  Unpacker(const Unpacker&) = delete;
  Unpacker& operator=(const Unpacker&) = delete;

  bool usable() const { return _open && !_failed; }

  // False once the data cannot be decompressed; bytes after the end of a stream are ignored.
  bool feed(const uchar* data, qint64 length) {
    if (!usable()) return false;
    if (_ended) return true;
    switch (_method) {
      case 0:
        while (length > 0) {
          const qint64 n = std::min(length, space());
          std::memcpy(_next, data, size_t(n));
          grew(n);
          data += n;
          length -= n;
        }
        return true;
      case 8:
        return inflateSome(data, length);
      default:
        return bunzipSome(data, length);
    }
  }

  // True when the stream ended properly: a stored file always, a compressed one once drained to its end.
  bool finish() {
    if (!usable()) return false;
    if (_method == 0) {
      _ended = true;
    } else if (!_ended && !(_method == 8 ? inflateSome(nullptr, 0) : bunzipSome(nullptr, 0))) {
      return false;
    }
    return _ended;
  }

  qint64 produced() const { return _produced; }
  // The CRC-32 of everything produced so far, kept or not.
  quint32 crc() const { return quint32(_crc); }

  // The kept bytes: all of the output when it fitted the room.
  QByteArray takeKept() {
    if (_produced < _out.size()) _out.truncate(qsizetype(_produced));
    return std::move(_out);
  }

 private:
  // Where the next output goes and how much fits there: the rest of the room, else the scratch chunk.
  qint64 space() {
    if (_produced < _room) {
      _next = reinterpret_cast<uchar*>(_out.data()) + _produced;
      return _room - _produced;
    }
    if (_scratch.empty()) _scratch.resize(kChunk);
    _next = _scratch.data();
    return kChunk;
  }

  void grew(qint64 count) {
    // The CRC-32 follows the output while it is still in the cache.
    _crc = crc32_z(_crc, _next, z_size_t(count));
    _produced += count;
    if (_produced > _cap.bytes) {
      _failed = true;
      throw ZipArchiveLimitException(_cap.isTotal
                                         ? "the archive unpacks to more bytes than can be opened"
                                         : "a file of the archive unpacks far beyond its packed size");
    }
  }

  // Both decompressors run until their input is used up; there is always room for output (the scratch
  // chunk), so output left free means that all input was taken. Draining (no input) must reach the end
  // of the stream.
  bool inflateSome(const uchar* data, qint64 length) {
    _z.next_in = const_cast<Bytef*>(data);
    _z.avail_in = uInt(length);
    for (;;) {
      const qint64 free = space();
      _z.next_out = _next;
      _z.avail_out = uInt(std::min<qint64>(free, 1 << 30));
      const uInt before = _z.avail_out;
      const int rc = inflate(&_z, Z_NO_FLUSH);
      grew(before - _z.avail_out);
      if (rc == Z_STREAM_END) {
        _ended = true;
        return true;
      }
      if (rc != Z_OK && rc != Z_BUF_ERROR) return fail();
      if (_z.avail_out > 0) return length > 0 || fail();
    }
  }

  bool bunzipSome(const uchar* data, qint64 length) {
    _bz.next_in = const_cast<char*>(reinterpret_cast<const char*>(data));
    _bz.avail_in = unsigned(length);
    for (;;) {
      const qint64 free = space();
      _bz.next_out = reinterpret_cast<char*>(_next);
      _bz.avail_out = unsigned(std::min<qint64>(free, 1 << 30));
      const unsigned before = _bz.avail_out;
      const int rc = BZ2_bzDecompress(&_bz);
      grew(before - _bz.avail_out);
      if (rc == BZ_STREAM_END) {
        _ended = true;
        return true;
      }
      if (rc != BZ_OK) return fail();
      if (_bz.avail_out > 0) return length > 0 || fail();
    }
  }

  bool fail() {
    _failed = true;
    return false;
  }

  quint16 _method;
  qint64 _room;
  FileCap _cap;
  bool _open = false;
  bool _failed = false;
  bool _ended = false;
  QByteArray _out;
  std::vector<uchar> _scratch;
  uchar* _next = nullptr;
  qint64 _produced = 0;
  uLong _crc = crc32(0L, Z_NULL, 0);
  z_stream _z{};
  bz_stream _bz{};
};

// A stored CRC-32 of 0 (as AE-2 writes) is not checked.
bool crcOk(quint32 stored, quint32 computed) {
  return stored == 0 || stored == computed;
}

// One run of a file's data through an unpacker: what it produced, counted and kept.
struct Unpacked {
  qint64 produced = 0;
  quint32 crc = 0;
  QByteArray kept;
};

// A file's bytes, from `feedAll`, which decrypts the file's data from its start and feeds it to the
// unpacker it is given (false when that fails). The size the header states is the room from the start
// when it can be believed; when it cannot, or the output runs past it where its length is not checked
// (BZip2), a first run only counts the bytes and a second one keeps exactly that many. So a file is
// never held twice, nor in a buffer larger than itself.
template <typename FeedAll>
std::optional<QByteArray> unpackFile(quint16 method, qint64 expected, quint32 storedCrc, qint64 packed,
                                     Budget& budget, FeedAll feedAll) {
  const FileCap cap = fileCap(budget, packed);
  const auto run = [&](qint64 room) -> std::optional<Unpacked> {
    Unpacker unpacker(method, room, cap);
    if (!unpacker.usable() || !feedAll(unpacker) || !unpacker.finish()) return std::nullopt;
    return Unpacked{unpacker.produced(), unpacker.crc(), unpacker.takeKept()};
  };
  // A stored file is as long as its data.
  const qint64 stated = method == 0 && expected < 1 ? packed : expected;
  const qint64 room = stated >= 1 && stated <= cap.bytes ? stated : 0;
  std::optional<Unpacked> first = run(room);
  if (!first) return std::nullopt;
  if (method != 12 && expected >= 1 && first->produced != expected) return std::nullopt;
  if (!crcOk(storedCrc, first->crc)) return std::nullopt;
  QByteArray bytes;
  if (first->produced <= room) {
    bytes = std::move(first->kept);
  } else {
    first->kept = QByteArray();
    std::optional<Unpacked> second = run(first->produced);
    if (!second || second->produced != first->produced || second->crc != first->crc) return std::nullopt;
    bytes = std::move(second->kept);
  }
  budget.used += bytes.size();
  return bytes;
}

// ---- Traditional PKWARE encryption ----

class ZipCryptoEngine {
 public:
  explicit ZipCryptoEngine(const QByteArray& password) : _table(get_crc_table()) {
    for (const char c : password) update(uchar(c));
  }

  void decrypt(const uchar* in, uchar* out, qint64 length) {
    for (qint64 i = 0; i < length; ++i) {
      const quint32 t = (_keys[2] | 2) & 0xFFFF;
      const uchar plain = in[i] ^ uchar((t * (t ^ 1)) >> 8);
      out[i] = plain;
      update(plain);
    }
  }

 private:
  quint32 crcByte(quint32 crc, uchar b) const { return quint32(_table[(crc ^ b) & 0xFF]) ^ (crc >> 8); }
  void update(uchar plain) {
    _keys[0] = crcByte(_keys[0], plain);
    _keys[1] = (_keys[1] + (_keys[0] & 0xFF)) * 134775813u + 1;
    _keys[2] = crcByte(_keys[2], uchar(_keys[1] >> 24));
  }

  const z_crc_t* _table;
  std::array<quint32, 3> _keys{0x12345678u, 0x23456789u, 0x34567890u};
};

std::optional<QByteArray> unlockFile(const Bytes& d, const CdFile& file, qint64 nextLocal,
                                     const QByteArray& key, Budget& budget) {
  const bool encrypted = file.flags & 0x0001;
  std::vector<uchar> plain(encrypted ? kChunk : 0);
  for (const Span& span : payloadCandidates(d, file, nextLocal)) {
    const uchar* data = d.at(span.start, span.length);
    qint64 length = span.length;
    std::optional<ZipCryptoEngine> engine;
    if (encrypted) {
      if (length < 12) continue;
      engine.emplace(key);
      uchar header[12];
      engine->decrypt(data, header, 12);
      const uchar check = header[11];
      if (check != uchar(file.crc32 >> 24) && check != uchar(file.modTime >> 8) &&
          check != uchar(file.modDate >> 8)) {
        continue;
      }
      data += 12;
      length -= 12;
    }
    // Each run decrypts from the start: the keys change with every byte.
    const auto feedAll = [&](Unpacker& unpacker) {
      std::optional<ZipCryptoEngine> runEngine;
      if (encrypted) {
        runEngine.emplace(key);
        uchar header[12];
        runEngine->decrypt(data - 12, header, 12);
      }
      for (qint64 pos = 0; pos < length && unpacker.usable(); pos += kChunk) {
        const qint64 n = std::min(kChunk, length - pos);
        if (runEngine) {
          runEngine->decrypt(data + pos, plain.data(), n);
          if (!unpacker.feed(plain.data(), n)) return false;
        } else if (!unpacker.feed(data + pos, n)) {
          return false;
        }
      }
      return true;
    };
    if (std::optional<QByteArray> out =
            unpackFile(file.method, file.uncompressedSize, file.crc32, length, budget, feedAll)) {
      return out;
    }
  }
  return std::nullopt;
}

// ---- WinZip AES ----

struct MacDeleter {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};
struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

EVP_MAC* hmacAlgorithm() {
  static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  return mac;
}

EVP_CIPHER* aesEcb(int keyLength) {
  static EVP_CIPHER* const aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  static EVP_CIPHER* const aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr);
  static EVP_CIPHER* const aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
  return keyLength == 16 ? aes128 : keyLength == 24 ? aes192 : aes256;
}

// WinZip's counter mode: a 16-byte counter that starts at 1 and counts little-endian (OpenSSL's CTR
// counts big-endian), so the key stream is built as ECB over a run of counter blocks per call.
class WinZipAesCtr {
 public:
  WinZipAesCtr(const uchar* key, int keyLength) : _ctx(EVP_CIPHER_CTX_new()) {
    _ok = _ctx && EVP_EncryptInit_ex2(_ctx.get(), aesEcb(keyLength), key, nullptr, nullptr) == 1 &&
          EVP_CIPHER_CTX_set_padding(_ctx.get(), 0) == 1;
  }
  bool ok() const { return _ok; }

  // Length at most kChunk.
  bool apply(const uchar* in, uchar* out, qint64 length) {
    const qint64 blocks = (length + 15) / 16;
    // Only the low eight bytes of a counter block change; the high eight stay zero.
    for (qint64 b = 0; b < blocks; ++b) {
      const quint64 counter = qToLittleEndian(++_counter);
      std::memcpy(_counters.data() + b * 16, &counter, 8);
    }
    int produced = 0;
    if (EVP_EncryptUpdate(_ctx.get(), _stream.data(), &produced, _counters.data(), int(blocks * 16)) != 1 ||
        produced != blocks * 16) {
      return false;
    }
    const uchar* __restrict key = _stream.data();
    qint64 i = 0;
    for (; i + 8 <= length; i += 8) {
      quint64 a;
      quint64 k;
      std::memcpy(&a, in + i, 8);
      std::memcpy(&k, key + i, 8);
      a ^= k;
      std::memcpy(out + i, &a, 8);
    }
    for (; i < length; ++i) out[i] = in[i] ^ key[i];
    return true;
  }

 private:
  std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> _ctx;
  bool _ok = false;
  quint64 _counter = 0;
  std::vector<uchar> _counters = std::vector<uchar>(kChunk, 0);
  std::vector<uchar> _stream = std::vector<uchar>(kChunk);
};

std::optional<QByteArray> unlockAesFile(const Bytes& d, const CdFile& file, const QByteArray& key,
                                        Budget& budget) {
  const std::optional<qint64> start = localDataStart(d, file);
  const qint64 length = file.compressedSize;
  if (!start || length <= 0 || !d.fits(*start, length)) return std::nullopt;

  std::optional<AesExtra> aes = file.aesExtra;
  if (!aes) {
    const qint64 offset = file.localHeaderOffset;
    const qint64 extraStart = offset + 30 + d.u16(offset + 26);
    const qint64 extraLength = d.u16(offset + 28);
    if (d.fits(extraStart, extraLength)) aes = readAesExtra(d, extraStart, extraLength);
  }
  if (!aes) return std::nullopt;

  const int saltLength = aes->strength == 1 ? 8 : aes->strength == 2 ? 12 : 16;
  const int keyLength = aes->strength == 1 ? 16 : aes->strength == 2 ? 24 : 32;
  if (length < saltLength + 12) return std::nullopt;
  const uchar* payload = d.at(*start, length);
  const uchar* salt = payload;
  const uchar* verification = payload + saltLength;
  const uchar* encrypted = verification + 2;
  const qint64 encryptedLength = length - saltLength - 12;
  const uchar* storedCode = payload + length - 10;

  std::array<uchar, 2 * 32 + 2> derived{};
  if (PKCS5_PBKDF2_HMAC_SHA1(key.constData(), int(key.size()), salt, saltLength, 1000, 2 * keyLength + 2,
                             derived.data()) != 1) {
    return std::nullopt;
  }
  if (derived[2 * keyLength] != verification[0] || derived[2 * keyLength + 1] != verification[1]) {
    return std::nullopt;
  }

  // The authentication code is checked on the first run over the data; a second run (of a file whose
  // size was not known) only decrypts again.
  bool authenticated = false;
  std::vector<uchar> plain(kChunk);
  const auto feedAll = [&](Unpacker& unpacker) {
    std::unique_ptr<EVP_MAC_CTX, MacDeleter> mac;
    if (!authenticated) {
      mac.reset(EVP_MAC_CTX_new(hmacAlgorithm()));
      char digest[] = "SHA1";
      const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                   OSSL_PARAM_construct_end()};
      if (!mac || EVP_MAC_init(mac.get(), derived.data() + keyLength, size_t(keyLength), params) != 1) {
        return false;
      }
    }
    WinZipAesCtr ctr(derived.data(), keyLength);
    if (!ctr.ok()) return false;
    for (qint64 pos = 0; pos < encryptedLength; pos += kChunk) {
      const qint64 n = std::min(kChunk, encryptedLength - pos);
      if (mac && EVP_MAC_update(mac.get(), encrypted + pos, size_t(n)) != 1) return false;
      if (!ctr.apply(encrypted + pos, plain.data(), n)) return false;
      if (!unpacker.feed(plain.data(), n)) return false;
    }
    if (mac) {
      std::array<uchar, EVP_MAX_MD_SIZE> code{};
      size_t codeLength = 0;
      if (EVP_MAC_final(mac.get(), code.data(), &codeLength, code.size()) != 1 || codeLength < 10 ||
          CRYPTO_memcmp(code.data(), storedCode, 10) != 0) {
        return false;
      }
      authenticated = true;
    }
    return true;
  };
  return unpackFile(aes->method, file.uncompressedSize, file.crc32, encryptedLength, budget, feedAll);
}

// ---- Passes ----

struct ParsedArchive {
  QList<CdFile> files;
  bool anyAes = false;
};

std::optional<ParsedArchive> parse(const Bytes& d, const ZipReadLimits& limits) {
  const std::optional<CentralDirectory> cd = findCentralDirectory(d);
  if (!cd) return std::nullopt;
  ParsedArchive parsed{readCentralHeaders(d, *cd, limits), false};
  parsed.anyAes =
      std::any_of(parsed.files.cbegin(), parsed.files.cend(), [](const CdFile& f) { return f.usesAes(); });
  return parsed;
}

std::optional<QList<ZipCryptoEntry>> tryDecode(const Bytes& d, const ParsedArchive& archive,
                                               const std::vector<qint64>& nextLocal, const QByteArray& key,
                                               const ZipReadLimits& limits, bool aesRoute) {
  Budget budget{limits};
  QList<ZipCryptoEntry> entries;
  for (qsizetype i = 0; i < archive.files.size(); ++i) {
    const CdFile& file = archive.files[i];
    if (file.isDirectory()) continue;
    std::optional<QByteArray> bytes = aesRoute && file.usesAes()
                                          ? unlockAesFile(d, file, key, budget)
                                          : unlockFile(d, file, nextLocal[i], key, budget);
    if (!bytes) return std::nullopt;
    entries.append({file.name, std::move(*bytes)});
  }
  if (entries.isEmpty()) return std::nullopt;
  return entries;
}

std::optional<QList<ZipCryptoEntry>> decode(const QByteArray& bytes, const QString& password,
                                            const ZipReadLimits& limits, bool aesRoute) {
  const Bytes d(bytes);
  const std::optional<ParsedArchive> archive = parse(d, limits);
  if (!archive || archive->files.isEmpty() || archive->anyAes != aesRoute) return std::nullopt;
  const std::vector<qint64> nextLocal = nextLocalOffsets(archive->files);
  for (const QByteArray& key : zipCryptoPasswordKeys(password)) {
    if (auto entries = tryDecode(d, *archive, nextLocal, key, limits, aesRoute)) return entries;
  }
  return std::nullopt;
}

// ---- Password encodings ----

// A Cyrillic code page: ASCII as it is, runs of letters at fixed places, any other code unit its low
// byte.
struct CyrillicRun {
  char16_t first;
  char16_t last;
  uchar at;
};

QByteArray encodeCyrillic(const QString& text, std::initializer_list<CyrillicRun> runs) {
  QByteArray out;
  out.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    char byte = char(c & 0xFF);
    for (const CyrillicRun& run : runs) {
      if (c > 127 && c >= run.first && c <= run.last) byte = char(run.at + (c - run.first));
    }
    out.append(byte);
  }
  return out;
}

QByteArray encodeCp866(const QString& text) {
  return encodeCyrillic(
      text, {{0x0410, 0x043F, 0x80}, {0x0440, 0x044F, 0xE0}, {0x0401, 0x0401, 0xF0}, {0x0451, 0x0451, 0xF1}});
}

QByteArray encodeCp1251(const QString& text) {
  return encodeCyrillic(text, {{0x0410, 0x044F, 0xC0}, {0x0401, 0x0401, 0xA8}, {0x0451, 0x0451, 0xB8}});
}

QByteArray encodeCp1252(const QString& text) {
  // The characters that Windows-1252 places at 0x80 to 0x9F (five of those bytes are unused).
  static const QHash<char16_t, uchar> high = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
      {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
      {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
      {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
      {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
  QByteArray out;
  out.reserve(text.size());
  for (const QChar ch : text) {
    const auto it = high.constFind(ch.unicode());
    out.append(char(it != high.constEnd() ? *it : ch.unicode() & 0xFF));
  }
  return out;
}

QByteArray latin1OrLowBytes(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (const QChar ch : text) out.append(char(ch.unicode() & 0xFF));
  return out;
}

}  // namespace

QList<QByteArray> zipCryptoPasswordKeys(const QString& password) {
  QList<QByteArray> keys;
  for (const QByteArray& key : {password.toUtf8(), encodeCp866(password), encodeCp1251(password),
                                encodeCp1252(password), latin1OrLowBytes(password)}) {
    if (!key.isEmpty() && !keys.contains(key)) keys.append(key);
  }
  return keys;
}

bool zipArchiveUsesAes(const QByteArray& archive, const ZipReadLimits& limits) {
  const std::optional<ParsedArchive> parsed = parse(Bytes(archive), limits);
  return parsed && parsed->anyAes;
}

std::optional<QList<ZipCryptoEntry>> decodeWinZipAesArchive(const QByteArray& archive,
                                                            const QString& password,
                                                            const ZipReadLimits& limits) {
  return decode(archive, password, limits, true);
}

std::optional<QList<ZipCryptoEntry>> decodeZipCryptoArchive(const QByteArray& archive,
                                                            const QString& password,
                                                            const ZipReadLimits& limits) {
  return decode(archive, password, limits, false);
}
