#include "data/asked_rows.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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
// A place in an encoding, counted in bytes from its start.
using Offset = std::uint64_t;

// A place in an encoding that came in pieces, read as one run of bytes. A reply of 64 MiB comes in
// thousands of pieces: read where they lie, they are never joined into a copy of the whole.
class Cursor {
 public:
  explicit Cursor(std::span<const std::string_view> pieces) : _pieces(pieces) { enter(0, 0); }

  Offset offset() const { return _base + Offset(_at - _begin); }
  // The bytes from here on that lie in this piece and before `end`, and where they begin.
  Offset run(Offset end) const { return std::min(Offset(_end - _at), end - offset()); }
  const Byte* here() const { return _at; }

  // The next byte; false at the end of the encoding.
  bool next(Byte& byte) {
    if (_at == _end && !nextPiece()) return false;
    byte = *_at++;
    return true;
  }
  // Moves `count` bytes on, which the encoding holds.
  void skip(Offset count) {
    while (count > Offset(_end - _at)) {
      count -= Offset(_end - _at);
      _at = _end;
      if (!nextPiece()) return;
    }
    _at += count;
  }
  // Appends the `count` bytes from here, which the encoding holds, to `out`, and moves past them.
  void copy(Offset count, std::string& out) {
    for (;;) {
      const Offset here = std::min(count, Offset(_end - _at));
      out.append(reinterpret_cast<const char*>(_at), std::size_t(here));
      _at += here;
      count -= here;
      if (count == 0 || !nextPiece()) return;
    }
  }

 private:
  void enter(std::size_t index, Offset base) {
    _index = index;
    _base = base;
    const std::string_view piece = index < _pieces.size() ? _pieces[index] : std::string_view();
    _begin = _at = reinterpret_cast<const Byte*>(piece.data());
    _end = _begin + piece.size();
  }
  // The first byte of the next piece that has one; false (staying at the end) when none has.
  bool nextPiece() {
    while (_index + 1 < _pieces.size()) {
      enter(_index + 1, _base + Offset(_end - _begin));
      if (_at != _end) return true;
    }
    return false;
  }

  std::span<const std::string_view> _pieces;
  std::size_t _index = 0;
  Offset _base = 0;  // where the piece begins in the encoding
  const Byte* _begin = nullptr;
  const Byte* _at = nullptr;
  const Byte* _end = nullptr;
};

// A number of at most `most` bytes before `end` (ten for any number; the bits past 64 are dropped, as the
// parser drops them).
bool readVarint(Cursor& at, Offset end, std::uint64_t& value, int most = 10) {
  value = 0;
  // Most numbers lie whole in one piece: read there.
  if (at.run(end) >= Offset(most)) {
    const Byte* bytes = at.here();
    for (int n = 0; n < most; ++n) {
      const int shift = 7 * n;
      if (shift < 64) value |= std::uint64_t(bytes[n] & 0x7f) << shift;
      if ((bytes[n] & 0x80) == 0) {
        at.skip(Offset(n + 1));
        return true;
      }
    }
    return false;
  }
  for (int shift = 0; shift < 7 * most; shift += 7) {
    Byte byte = 0;
    if (at.offset() >= end || !at.next(byte)) return false;
    if (shift < 64) value |= std::uint64_t(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// A tag is read as the parser reads it: at most five bytes, its value cut to 32 bits.
bool readTag(Cursor& at, Offset end, std::uint32_t& tag) {
  std::uint64_t value = 0;
  if (!readVarint(at, end, value, 5)) return false;
  tag = std::uint32_t(value);
  return true;
}

// A length: at most five bytes, below 2^31.
bool readLength(Cursor& at, Offset end, std::uint64_t& length) {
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
bool skipValue(int number, int wireType, Cursor& at, Offset end, int depth) {
  std::uint64_t value = 0;
  switch (wireType) {
    case varint:
      return readVarint(at, end, value);
    case fixed64:
    case fixed32: {
      const Offset width = wireType == fixed64 ? 8 : 4;
      if (end - at.offset() < width) return false;
      at.skip(width);
      return true;
    }
    case delimited:
      if (!readLength(at, end, value) || value > end - at.offset()) return false;
      at.skip(value);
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

// One field met on the wire: where its tag begins, where its value begins, and its end.
struct Met {
  Cursor start;
  Cursor value;
  Offset end;
};

class Walk {
 public:
  Walk(const Bounds& bounds, int asked, Carried& carried)
      : _top(bounds.top > 0 ? bounds.top : kListRowsBound),
        _newest(bounds.newest && asked != 0),
        _asked(asked),
        _carried(carried) {
    _carried.asked = asked;
  }

  // Counts the rows of every list at the top of the answer (the newest are the last of them).
  bool countTop(Cursor at, Offset end, const Descriptor* type) {
    while (at.offset() < end) {
      std::uint32_t tag = 0;
      if (!readTag(at, end, tag) || !validTag(tag)) return false;
      const int number = int(tag >> 3);
      const int wireType = int(tag & 7);
      const Cursor value = at;
      if (!skipValue(number, wireType, at, end, 0)) return false;
      const FieldDescriptor* field = type->FindFieldByNumber(number);
      if (!field || !field->is_repeated()) continue;
      if (wireType == wireTypeOf(field)) {
        ++_carried.top[number];
      } else if (wireType == delimited && field->is_packable()) {
        qint64 count = 0;
        if (!countPacked(value, at.offset(), field, count)) return false;
        _carried.top[number] += count;
      }
    }
    return true;
  }

  // In the newest-first mode, the rows of the asked list that its count keeps (its last), each kept or
  // not within the answer's bound of rows as they come newest first, before any other row takes of it:
  // what the top-level pass then writes in their place (see newestRow).
  bool keepNewestFirst(Cursor at, Offset end, const Descriptor* type) {
    if (!_newest) return true;
    const qint64 first = _carried.rowsOf(_asked) - _top;
    qint64 met = 0;
    std::vector<Met> rows;
    const FieldDescriptor* list = type->FindFieldByNumber(_asked);
    while (at.offset() < end) {
      const Cursor start = at;
      std::uint32_t tag = 0;
      readTag(at, end, tag);  // well formed, as countTop found
      const int number = int(tag >> 3);
      const int wireType = int(tag & 7);
      const Cursor value = at;
      skipValue(number, wireType, at, end, 0);
      if (number != _asked) continue;
      if (isRow(list, wireType)) {
        if (met++ >= first) rows.push_back({start, value, at.offset()});
      } else if (wireType == delimited && list->is_packable()) {
        qint64 count = 0;
        countPacked(value, at.offset(), list, count);
        met += count;
      }
    }
    _newestRows.resize(rows.size());
    Lists lists;
    for (std::size_t n = rows.size(); n-- > 0;) {
      if (_budget <= 0) {
        ++_carried.dropped;
        continue;
      }
      --_budget;
      std::string kept;
      if (!writeField(rows[n], list, 0, lists, kept)) return false;
      _newestRows[n] = std::move(kept);
    }
    return true;
  }

  // Writes what is kept of one message's encoding to `out`: false when it is not well formed.
  bool message(Cursor at, Offset end, const Descriptor* type, int depth, Lists& lists, std::string& out) {
    if (depth > kMaxDepth) return false;
    while (at.offset() < end) {
      const Cursor start = at;
      std::uint32_t tag = 0;
      if (!readTag(at, end, tag) || !validTag(tag)) return false;
      const int number = int(tag >> 3);
      const int wireType = int(tag & 7);
      if (wireType == groupEnd) return false;
      const Cursor value = at;
      if (!skipValue(number, wireType, at, end, depth)) return false;
      const FieldDescriptor* field = type->FindFieldByNumber(number);
      const int expected = field ? wireTypeOf(field) : -1;
      const bool packed = field && field->is_repeated() && field->is_packable() && wireType == delimited;
      // A field the schema does not name, or in a wire type the parser would not read as the field's, is
      // left out: the parser would keep it aside, unread.
      if (!field || expected == groupStart || (wireType != expected && !packed)) continue;
      const Met met{start, value, at.offset()};
      if (packed) {
        if (!packedRows(met, field, depth, lists, out)) return false;
        continue;
      }
      if (depth == 0 && _newest && number == _asked) {
        newestRow(out);
        continue;
      }
      if (field->is_repeated() && !keepRow(number, depth, lists)) continue;
      if (!writeField(met, field, depth, lists, out)) return false;
    }
    return true;
  }

 private:
  // A row of the list as a row comes (not a packed run of numbers).
  static bool isRow(const FieldDescriptor* list, int wireType) {
    const int expected = wireTypeOf(list);
    return expected != groupStart && wireType == expected;
  }

  // Writes a field met to `out`: as it came, or, when it holds a message, with that message's own rows
  // kept.
  bool writeField(const Met& met, const FieldDescriptor* field, int depth, Lists& lists, std::string& out) {
    if (field->type() != FieldDescriptor::TYPE_MESSAGE) {
      Cursor(met.start).copy(met.end - met.start.offset(), out);
      return true;
    }
    // Its length read again (well formed, as skipValue found), then its own rows kept.
    Cursor body = met.value;
    std::uint64_t length = 0;
    readVarint(body, met.end, length);
    std::string kept;
    Lists rowLists;
    Lists& own = field->is_repeated() ? rowLists : lists.partOf(field->number());
    if (!message(body, met.end, field->message_type(), depth + 1, own, kept)) return false;
    Cursor(met.start).copy(met.value.offset() - met.start.offset(), out);
    writeVarint(kept.size(), out);
    out.append(kept);
    return true;
  }

  // A row of the asked list in the newest-first mode: dropped when it is before the last its count keeps,
  // else what keepNewestFirst made of it.
  void newestRow(std::string& out) {
    const qint64 index = _metTop[_asked]++;
    if (index < _carried.rowsOf(_asked) - _top || _nextNewest >= _newestRows.size()) {
      ++_carried.dropped;
      return;
    }
    std::optional<std::string>& kept = _newestRows[_nextNewest++];
    if (!kept) return;
    out.append(*kept);
    std::string().swap(*kept);
  }

  // Whether the next row of the list of that number is kept (and counted as kept).
  bool keepRow(int number, int depth, Lists& lists) {
    qint64& kept = lists.kept[number];
    bool keep = _budget > 0;
    if (depth == 0 && _newest && number == _asked) {
      // The rows before the last `_top` are skipped: the index of this one is what was met before it.
      qint64& met = _metTop[number];
      keep = keep && met++ >= _carried.rowsOf(number) - _top;
    } else {
      keep = keep && kept < (depth == 0 && number == _asked ? _top : kListRowsBound);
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

  // One number of a packed list before `end`: past it, or false when it is cut short.
  static bool skipPacked(Cursor& at, Offset end, int width) {
    if (width == 0) {
      std::uint64_t number = 0;
      return readVarint(at, end, number);
    }
    if (end - at.offset() < Offset(width)) return false;
    at.skip(Offset(width));
    return true;
  }

  // `value` to `end`: a packed list's length and its numbers, well formed as far as skipValue looks.
  static bool countPacked(Cursor value, Offset end, const FieldDescriptor* field, qint64& count) {
    std::uint64_t length = 0;
    if (!readVarint(value, end, length)) return false;
    const int width = packedWidth(field);
    while (value.offset() < end) {
      if (!skipPacked(value, end, width)) return false;
      ++count;
    }
    return true;
  }

  // The numbers of a packed list, those kept written as one packed value under the same tag.
  bool packedRows(const Met& met, const FieldDescriptor* field, int depth, Lists& lists, std::string& out) {
    Cursor at = met.value;
    std::uint64_t length = 0;
    readVarint(at, met.end, length);
    const int width = packedWidth(field);
    std::string kept;
    while (at.offset() < met.end) {
      Cursor element = at;
      if (!skipPacked(at, met.end, width)) return false;
      if (keepRow(field->number(), depth, lists)) element.copy(at.offset() - element.offset(), kept);
    }
    if (kept.empty()) return true;
    Cursor(met.start).copy(met.value.offset() - met.start.offset(), out);
    writeVarint(kept.size(), out);
    out.append(kept);
    return true;
  }

  const qint64 _top;
  const bool _newest;
  const int _asked;
  Carried& _carried;
  qint64 _budget = kAnswerRowsBound;
  std::unordered_map<int, qint64> _metTop;
  // The newest-first mode's rows of the asked list, in the answer's order: none for a row dropped.
  std::vector<std::optional<std::string>> _newestRows;
  std::size_t _nextNewest = 0;
};

}  // namespace

int askedList(const Descriptor* type) {
  // The paging fields follow the list they count.
  if (const FieldDescriptor* total = type->FindFieldByName("total")) {
    const FieldDescriptor* list = type->FindFieldByNumber(total->number() - 1);
    if (list && list->is_repeated()) return list->number();
  }
  int only = 0;
  for (int i = 0; i < type->field_count(); ++i) {
    if (!type->field(i)->is_repeated()) continue;
    if (only != 0) return 0;
    only = type->field(i)->number();
  }
  return only;
}

std::optional<Kept> keep(std::string_view bytes, const Descriptor* type, const Bounds& bounds) {
  return keep(std::span<const std::string_view>(&bytes, 1), type, bounds);
}

std::optional<Kept> keep(std::span<const std::string_view> pieces, const Descriptor* type,
                         const Bounds& bounds) {
  Offset size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  Kept kept;
  Walk walk(bounds, askedList(type), kept.carried);
  const Cursor begin(pieces);
  if (!walk.countTop(begin, size, type)) return std::nullopt;
  if (!walk.keepNewestFirst(begin, size, type)) return std::nullopt;
  Lists lists;
  // Reserved, not touched: only what is written becomes the program's memory.
  kept.bytes.reserve(std::size_t(size));
  if (!walk.message(begin, size, type, 0, lists, kept.bytes)) return std::nullopt;
  if (kept.bytes.capacity() > 2 * kept.bytes.size() + 4096) kept.bytes.shrink_to_fit();
  return kept;
}

void logDropped(const Carried& carried, qint64 asked, const QString& label) {
  if (carried.dropped == 0) return;
  const qint64 askedCarried = carried.rowsOf(carried.asked);
  if (asked > 0 && askedCarried > asked) {
    qCWarning(lcData).noquote() << label << "answered" << askedCarried << "rows where" << asked
                                << "were asked; the rows beyond those were dropped";
  } else {
    qCWarning(lcData).noquote() << label << "answered lists past their bounds, the longest of"
                                << carried.most() << "rows at the top;" << carried.dropped
                                << "rows were dropped";
  }
}

}  // namespace asked_rows
