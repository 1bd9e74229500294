#include "data/asked_rows.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "core/dev_log.h"

namespace asked_rows {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

qint64 of(const google::protobuf::Message& request) {
  const FieldDescriptor* field = request.GetDescriptor()->FindFieldByName("limit");
  if (!field || field->is_repeated()) return 0;
  const auto* reflection = request.GetReflection();
  qint64 limit = 0;
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      limit = reflection->GetInt32(request, field);
      break;
    case FieldDescriptor::CPPTYPE_INT64:
      limit = reflection->GetInt64(request, field);
      break;
    case FieldDescriptor::CPPTYPE_UINT32:
      limit = reflection->GetUInt32(request, field);
      break;
    default:
      return 0;
  }
  return limit > 0 ? limit : 0;
}

Bounds askedBy(const google::protobuf::Message& request) {
  return Bounds{.top = of(request), .newest = false};
}

qint64 Carried::rowsOf(int fieldNumber) const {
  const auto it = top.find(fieldNumber);
  return it == top.end() ? 0 : it->second;
}

qint64 Carried::most() const {
  qint64 most = 0;
  for (const auto& [number, rows] : top) most = std::max(most, rows);
  return most;
}

namespace {

// The wire types of the encoding.
enum WireType : int { varint = 0, fixed64 = 1, delimited = 2, groupStart = 3, groupEnd = 4, fixed32 = 5 };

// Deeper than the library's parser goes by default (100): an encoding the parser reads is never refused
// here for its depth, and one nested deeper does not parse anyway.
constexpr int kMaxDepth = 128;

using Byte = std::uint8_t;

// A number of at most `most` bytes (ten for any number; the bits past 64 are dropped, as the parser drops
// them).
bool readVarint(const Byte*& at, const Byte* end, std::uint64_t& value, int most = 10) {
  value = 0;
  for (int shift = 0; shift < 7 * most; shift += 7) {
    if (at == end) return false;
    const Byte byte = *at++;
    if (shift < 64) value |= std::uint64_t(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// A tag is read as the parser reads it: at most five bytes, its value cut to 32 bits.
bool readTag(const Byte*& at, const Byte* end, std::uint32_t& tag) {
  std::uint64_t value = 0;
  if (!readVarint(at, end, value, 5)) return false;
  tag = std::uint32_t(value);
  return true;
}

// A length: at most five bytes, below 2^31.
bool readLength(const Byte*& at, const Byte* end, std::uint64_t& length) {
  return readVarint(at, end, length, 5) && length < 0x80000000u;
}

void writeVarint(std::uint64_t value, std::string& out) {
  while (value >= 0x80) {
    out.push_back(char(Byte(value) | 0x80));
    value >>= 7;
  }
  out.push_back(char(value));
}

// The wire type a field's values come in (a list of numbers may also come packed, as delimited).
int wireTypeOf(const FieldDescriptor* field) {
  switch (field->type()) {
    case FieldDescriptor::TYPE_DOUBLE:
    case FieldDescriptor::TYPE_FIXED64:
    case FieldDescriptor::TYPE_SFIXED64:
      return fixed64;
    case FieldDescriptor::TYPE_FLOAT:
    case FieldDescriptor::TYPE_FIXED32:
    case FieldDescriptor::TYPE_SFIXED32:
      return fixed32;
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES:
    case FieldDescriptor::TYPE_MESSAGE:
      return delimited;
    case FieldDescriptor::TYPE_GROUP:
      return groupStart;
    default:
      return varint;
  }
}

// A field's number is not 0.
bool validTag(std::uint32_t tag) {
  return (tag >> 3) != 0;
}

// One field's value after its tag (of field `number`): past it, or false when it is not well formed. A
// group is passed with everything in it, up to the end of the same field, as the parser reads it.
bool skipValue(int number, int wireType, const Byte*& at, const Byte* end, int depth) {
  std::uint64_t value = 0;
  switch (wireType) {
    case varint:
      return readVarint(at, end, value);
    case fixed64:
      if (end - at < 8) return false;
      at += 8;
      return true;
    case fixed32:
      if (end - at < 4) return false;
      at += 4;
      return true;
    case delimited:
      if (!readLength(at, end, value) || value > std::uint64_t(end - at)) return false;
      at += value;
      return true;
    case groupStart:
      if (depth >= kMaxDepth) return false;
      for (;;) {
        std::uint32_t tag = 0;
        if (!readTag(at, end, tag) || !validTag(tag)) return false;
        if (int(tag & 7) == groupEnd) return int(tag >> 3) == number;
        if (!skipValue(int(tag >> 3), int(tag & 7), at, end, depth + 1)) return false;
      }
    default:
      return false;
  }
}

// The rows kept so far of the lists of one message. A field that holds one message may come many times
// on the wire, each time merged into the one before, its lists growing across them: its own counts
// outlive each of its encodings.
struct Lists {
  std::unordered_map<int, qint64> kept;
  std::unordered_map<int, std::unique_ptr<Lists>> parts;

  Lists& partOf(int number) {
    std::unique_ptr<Lists>& part = parts[number];
    if (!part) part = std::make_unique<Lists>();
    return *part;
  }
};

class Walk {
 public:
  Walk(const Bounds& bounds, Carried& carried)
      : _top(bounds.top > 0 ? bounds.top : kListRowsBound), _newest(bounds.newest), _carried(carried) {}

  // Counts the rows of every list at the top of the answer (the newest are the last of them).
  bool countTop(const Byte* at, const Byte* end, const Descriptor* type) {
    while (at < end) {
      std::uint32_t tag = 0;
      if (!readTag(at, end, tag) || !validTag(tag)) return false;
      const int number = int(tag >> 3);
      const int wireType = int(tag & 7);
      const Byte* value = at;
      if (!skipValue(number, wireType, at, end, 0)) return false;
      const FieldDescriptor* field = type->FindFieldByNumber(number);
      if (!field || !field->is_repeated()) continue;
      if (wireType == wireTypeOf(field)) {
        ++_carried.top[number];
      } else if (wireType == delimited && field->is_packable()) {
        qint64 count = 0;
        if (!countPacked(value, at, field, count)) return false;
        _carried.top[number] += count;
      }
    }
    return true;
  }

  // Writes what is kept of one message's encoding to `out`: false when it is not well formed.
  bool message(const Byte* at, const Byte* end, const Descriptor* type, int depth, Lists& lists,
               std::string& out) {
    if (depth > kMaxDepth) return false;
    while (at < end) {
      const Byte* start = at;
      std::uint32_t tag = 0;
      if (!readTag(at, end, tag) || !validTag(tag)) return false;
      const int number = int(tag >> 3);
      const int wireType = int(tag & 7);
      if (wireType == groupEnd) return false;
      const Byte* value = at;
      if (!skipValue(number, wireType, at, end, depth)) return false;
      const FieldDescriptor* field = type->FindFieldByNumber(number);
      const int expected = field ? wireTypeOf(field) : -1;
      const bool packed = field && field->is_repeated() && field->is_packable() && wireType == delimited;
      // A field the schema does not name, or in a wire type the parser would not read as the field's, is
      // left out: the parser would keep it aside, unread.
      if (!field || expected == groupStart || (wireType != expected && !packed)) continue;
      if (packed) {
        if (!packedRows(start, value, at, field, depth, lists, out)) return false;
        continue;
      }
      if (field->is_repeated() && !keepRow(number, depth, lists)) continue;
      if (field->type() != FieldDescriptor::TYPE_MESSAGE) {
        out.append(reinterpret_cast<const char*>(start), std::size_t(at - start));
        continue;
      }
      // A message: its length read again (well formed, as skipValue found), then its own rows kept.
      std::uint64_t length = 0;
      const Byte* body = value;
      readVarint(body, at, length);
      std::string kept;
      Lists rowLists;
      Lists& own = field->is_repeated() ? rowLists : lists.partOf(number);
      if (!message(body, at, field->message_type(), depth + 1, own, kept)) return false;
      out.append(reinterpret_cast<const char*>(start), std::size_t(value - start));
      writeVarint(kept.size(), out);
      out.append(kept);
    }
    return true;
  }

 private:
  // Whether the next row of the list of that number is kept (and counted as kept).
  bool keepRow(int number, int depth, Lists& lists) {
    qint64& kept = lists.kept[number];
    bool keep = _budget > 0;
    if (depth == 0 && _newest) {
      // The rows before the last `_top` are skipped: the index of this one is what was met before it.
      qint64& met = _metTop[number];
      keep = keep && met++ >= _carried.rowsOf(number) - _top;
    } else {
      keep = keep && kept < (depth == 0 ? _top : kListRowsBound);
    }
    if (!keep) {
      ++_carried.dropped;
      return false;
    }
    ++kept;
    --_budget;
    return true;
  }

  static int packedWidth(const FieldDescriptor* field) {
    const int wireType = wireTypeOf(field);
    return wireType == fixed64 ? 8 : wireType == fixed32 ? 4 : 0;
  }

  // `value` to `end`: a packed list's length and its numbers, well formed as far as skipValue looks.
  static bool countPacked(const Byte* value, const Byte* end, const FieldDescriptor* field, qint64& count) {
    std::uint64_t length = 0;
    if (!readVarint(value, end, length)) return false;
    const int width = packedWidth(field);
    while (value < end) {
      if (width > 0) {
        if (end - value < width) return false;
        value += width;
      } else {
        std::uint64_t number = 0;
        if (!readVarint(value, end, number)) return false;
      }
      ++count;
    }
    return true;
  }

  // The numbers of a packed list (its tag at `start`, its length at `value`), those kept written as one
  // packed value under the same tag.
  bool packedRows(const Byte* start, const Byte* value, const Byte* valueEnd, const FieldDescriptor* field,
                  int depth, Lists& lists, std::string& out) {
    std::uint64_t length = 0;
    const Byte* at = value;
    readVarint(at, valueEnd, length);
    const int width = packedWidth(field);
    std::string kept;
    while (at < valueEnd) {
      const Byte* element = at;
      if (width > 0) {
        if (valueEnd - at < width) return false;
        at += width;
      } else {
        std::uint64_t number = 0;
        if (!readVarint(at, valueEnd, number)) return false;
      }
      if (keepRow(field->number(), depth, lists))
        kept.append(reinterpret_cast<const char*>(element), std::size_t(at - element));
    }
    if (kept.empty()) return true;
    out.append(reinterpret_cast<const char*>(start), std::size_t(value - start));
    writeVarint(kept.size(), out);
    out.append(kept);
    return true;
  }

  const qint64 _top;
  const bool _newest;
  Carried& _carried;
  qint64 _budget = kAnswerRowsBound;
  std::unordered_map<int, qint64> _metTop;
};

}  // namespace

std::optional<Kept> keep(std::string_view bytes, const Descriptor* type, const Bounds& bounds) {
  Kept kept;
  Walk walk(bounds, kept.carried);
  const auto* begin = reinterpret_cast<const Byte*>(bytes.data());
  const Byte* end = begin + bytes.size();
  if (!walk.countTop(begin, end, type)) return std::nullopt;
  Lists lists;
  kept.bytes.reserve(bytes.size());
  if (!walk.message(begin, end, type, 0, lists, kept.bytes)) return std::nullopt;
  if (kept.bytes.capacity() > 2 * kept.bytes.size() + 4096) kept.bytes.shrink_to_fit();
  return kept;
}

void logDropped(const Carried& carried, qint64 asked, const QString& label) {
  if (carried.dropped == 0) return;
  if (asked > 0) {
    qCWarning(lcData).noquote() << label << "answered" << carried.most() << "rows where" << asked
                                << "were asked; the rows beyond those were dropped";
  } else {
    qCWarning(lcData).noquote() << label << "answered lists past their bounds, the longest of"
                                << carried.most() << "rows at the top;" << carried.dropped
                                << "rows were dropped";
  }
}

}  // namespace asked_rows
