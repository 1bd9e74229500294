/*
 * Builds oversized, malformed-looking or extreme content for protobuf answers in two ways.
 * makeHostile edits an answer in place through reflection: HostileWalk follows the descriptor and
 * changes numbers, pictures, lists and paging as it meets them, but only collects the strings,
 * which fillTexts writes afterwards because their size depends on how many there are. tinyRows
 * makes no messages: it writes list rows straight as wire bytes, to be joined to an answer's own
 * encoding. The text builders at the top serve the first way and can also be called alone.
 */
#include "hostile_answers.h"

#include "hostile_pictures.h"
#include "hostile_texts.h"

#include <QSize>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <iterator>
#include <limits>

namespace test {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

const char* shapeName(HostileShape shape) {
  switch (shape) {
    case HostileShape::longText:
      return "longText";
    case HostileShape::markup:
      return "markup";
    case HostileShape::manyRows:
      return "manyRows";
    case HostileShape::endlessPages:
      return "endlessPages";
    case HostileShape::shortLines:
      return "shortLines";
    case HostileShape::bidiMarks:
      return "bidiMarks";
    case HostileShape::keyLike:
      return "keyLike";
    case HostileShape::mixedText:
      return "mixedText";
    case HostileShape::limits:
      return "limits";
    case HostileShape::pictures:
      return "pictures";
    case HostileShape::gifScreen:
      return "gifScreen";
  }
  // Reached only by a value that is no enumerator. The switch has no default, so a compiler can
  // warn when a new shape lacks a name.
  return "?";
}

// Repeats a 25-character unit and cuts the last copy to fit: 60 bytes come out as 25 + 25 + 10.
// Zero gives an empty line; `bytes` must not be negative, since reserve would take it as a huge
// size.
std::string unbrokenLine(int bytes) {
  static const std::string unit = "NoBreakAnywhere0123456789";
  std::string line;
  line.reserve(std::size_t(bytes));
  while (int(line.size()) < bytes)
    line.append(unit, 0, std::min(unit.size(), std::size_t(bytes) - line.size()));
  return line;
}

// Fills up like unbrokenLine. The unit is plain ASCII, so a cut at any byte leaves valid UTF-8,
// though the text may end inside a tag.
std::string openMarkup(int bytes) {
  static const std::string unit =
      "<span style=\"color:red\">[<b>(<a href=\"x\">{<i>**_<table><tr><td>`<div><span style=\"\">";
  std::string markup;
  markup.reserve(std::size_t(bytes));
  while (int(markup.size()) < bytes)
    markup.append(unit, 0, std::min(unit.size(), std::size_t(bytes) - markup.size()));
  return markup;
}

std::string progressiveJpeg(int scans) {
  // The overload that takes a picture size; the arguments tell it from this one, so this is no
  // recursion.
  return test::progressiveJpeg(QSize(1024, 1024), scans).toStdString();
}

namespace {

// `text` cut to at most `bytes`, on the boundary of a UTF-8 character.
std::string cutUtf8(const std::string& text, std::size_t bytes) {
  // Past this line text[bytes] is a valid index: the first byte to be dropped. While it is a
  // continuation byte (10xxxxxx) the cut would split a character, so it moves back: "a" with
  // U+0301 is 61 CC 81, and a cut at 2 becomes a cut at 1.
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (std::uint8_t(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

// What every mixed text begins with, in some 1,100 bytes (761 characters, fewer than the 1,000 a name is
// cut to), so that whatever a widget keeps of a text's start passes every bound of shown text there:
// 105 bidirectional controls, a letter of 40 marks, 205 lines, then a run of 100 characters without a
// place to break. The controls and marks come first, for the widgets that keep the start of one line.
std::string boundsHead() {
  static const std::string head = [] {
    std::string marks = "a";
    for (int n = 0; n < 40; ++n) marks += "\u0301";
    // manyShortLines takes bytes, not lines: 410 bytes make the 205 lines named above, two bytes
    // each.
    return bidiControlRun(105) + marks + manyShortLines(410) + unbrokenLine(100);
  }();
  return head;
}

}  // namespace

std::string shapedText(HostileShape shape, int bytes, int lead) {
  switch (shape) {
    case HostileShape::longText:
      return unbrokenLine(bytes);
    case HostileShape::markup:
      return openMarkup(bytes);
    case HostileShape::shortLines:
      return manyShortLines(bytes);
    case HostileShape::bidiMarks:
      // The second half takes the odd byte. The characters here are longer than a byte, so the
      // joined text is cut once more on a boundary.
      return cutUtf8(bidiOverrides(bytes / 2) + combiningMarks(bytes - bytes / 2), std::size_t(bytes));
    case HostileShape::keyLike:
      // `bytes` has no say here: the words keep their own length, and `lead` goes round the table.
      return kKeyLikeTexts[std::size_t(lead) % std::size(kKeyLikeTexts)];
    case HostileShape::mixedText: {
      constexpr HostileShape kParts[] = {HostileShape::shortLines, HostileShape::bidiMarks,
                                         HostileShape::markup, HostileShape::longText};
      // The head has precedence: when `bytes` is no more than its length, `part` comes to 0 and
      // the text is the head alone, cut to fit.
      std::string text = cutUtf8(boundsHead(), std::size_t(bytes));
      // The rest is split in four, leaving up to three bytes unused. With `lead` 1 the order is
      // bidiMarks, markup, longText, shortLines. No part is itself mixedText, so the recursion is
      // one level deep.
      const int part = (bytes - int(text.size())) / int(std::size(kParts));
      for (std::size_t n = 0; n < std::size(kParts) && part > 0; ++n)
        text += shapedText(kParts[(std::size_t(lead) + n) % std::size(kParts)], part);
      return text;
    }
    default:
      return {};
  }
}

std::string hostileTextDocument(int bytes) {
  const int quarter = bytes / 4;
  // The last quarter takes the remainder of the division: 10 bytes are asked for as 2, 2, 2 and 4.
  const std::string text = manyShortLines(quarter) + bidiOverrides(quarter) + combiningMarks(quarter) +
                           lettersThenMarks(bytes - 3 * quarter, 64 * 1024, 9999);
  return cutUtf8(text, std::size_t(bytes));
}

namespace {

bool isIdFieldName(const std::string& name) {
  // The length test keeps a bare "_id" out; "user_id" counts, "paid" and "ids" do not.
  return name == "id" || (name.size() > 3 && name.compare(name.size() - 3, 3, "_id") == 0);
}

// The walk collects fields for these shapes and leaves the writing to fillTexts. A text shape not
// listed here would fall through the walk's switch and change nothing.
bool isTextShape(HostileShape shape) {
  return shape == HostileShape::longText || shape == HostileShape::markup ||
         shape == HostileShape::shortLines || shape == HostileShape::bidiMarks ||
         shape == HostileShape::keyLike || shape == HostileShape::mixedText;
}

// One run over one answer: walk it once from the top, then call fillTexts. The slots point into
// the answer's messages, which must therefore stay in place between the two calls; with a text
// shape the walk itself neither adds nor removes any.
class HostileWalk {
 public:
  HostileWalk(HostileShape shape, const HostileSizes& sizes, const std::set<std::string>* only)
      : _shape(shape), _sizes(sizes), _only(only), _budget(sizes.answerBytes) {
    // The picture is made once, since each bytes field gets the same one.
    if (shape == HostileShape::pictures) _value = progressiveJpeg(sizes.scans);
    if (shape == HostileShape::gifScreen)
      _value = gifScreenDwarfingItsImage({sizes.gifScreenSide, sizes.gifScreenSide / 2}).toStdString();
  }

  void walk(Message& message, int depth) {
    // The top is depth 0, so messages down to depth 6 are changed and deeper ones keep the
    // service's values.
    if (depth > 6) return;
    const Reflection* reflection = message.GetReflection();
    const google::protobuf::Descriptor* type = message.GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* field = type->field(i);
      if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        // A time stamp is set as a whole. Walked like another message, its seconds and nanos would
        // be taken for plain numbers and give a time out of range.
        if (_shape == HostileShape::limits &&
            field->message_type()->full_name() == "google.protobuf.Timestamp") {
          if (wanted(field)) stampAtLimit(message, field);
          continue;
        }
        if (field->is_repeated()) {
          // Grown rows are not entered: lists inside a row keep their length, so row counts do not
          // multiply level by level.
          if (_shape == HostileShape::manyRows && wanted(field)) grow(message, field);
          const int count = reflection->FieldSize(message, field);
          for (int n = 0; n < count && (_shape != HostileShape::manyRows); ++n)
            walk(*reflection->MutableRepeatedMessage(&message, field, n), depth + 1);
        } else if (reflection->HasField(message, field)) {
          // Only a part the answer already has is entered; MutableMessage would create a missing
          // one, and a type that contains itself would then be filled in down to the depth limit.
          walk(*reflection->MutableMessage(&message, field), depth + 1);
        }
        continue;
      }
      // Asked after the descent above, so that `only` can name a field inside a part that is not
      // named itself.
      if (!wanted(field)) continue;
      if (isTextShape(_shape)) {
        // The declared type is compared, because bytes fields share the C++ type of strings and
        // are left to the picture shapes.
        if (field->type() == FieldDescriptor::TYPE_STRING) slotsOf(message, field);
        continue;
      }
      switch (_shape) {
        case HostileShape::pictures:
        case HostileShape::gifScreen:
          if (field->type() == FieldDescriptor::TYPE_BYTES) fill(message, field);
          break;
        case HostileShape::manyRows:
          // Lists of plain values only; lists of messages were grown above.
          if (field->is_repeated()) grow(message, field);
          break;
        case HostileShape::endlessPages:
          endless(message, field);
          break;
        case HostileShape::limits:
          numberAtLimit(message, field);
          break;
        default:
          break;
      }
    }
  }

  // The texts, once every string field is known: the budget shared evenly among them.
  void fillTexts() {
    if (_slots.empty()) return;
    const int full = _shape == HostileShape::markup ? _sizes.markupBytes : _sizes.textBytes;
    // With the default sizes 24 strings or fewer get the full 1 MiB each, while 100 strings get
    // 25,165,824 / 100 = 251,658 bytes each.
    const int share = int(std::min<std::size_t>(std::size_t(full), _budget / _slots.size()));
    std::string values[4];
    // The long values are built once and reused by all slots: four for the mixed text, one for
    // each leading part, and a single one for the other shapes. Key-like words are short and
    // picked per slot below.
    for (int lead = 0; lead < 4 && _shape != HostileShape::keyLike; ++lead) {
      values[lead] = shapedText(_shape, share, lead);
      if (_shape != HostileShape::mixedText) break;
    }
    for (std::size_t n = 0; n < _slots.size(); ++n) {
      const Slot& slot = _slots[n];
      const std::string value = _shape == HostileShape::keyLike     ? shapedText(_shape, 0, int(n))
                                : _shape == HostileShape::mixedText ? values[n % 4]
                                                                    : values[0];
      const Reflection* reflection = slot.message->GetReflection();
      // Three cases: -1 is a single field, an index within the list replaces that entry, and an
      // index past its end is the one slot of an empty list, which has to be added.
      if (slot.index < 0) {
        reflection->SetString(slot.message, slot.field, value);
      } else if (slot.index < reflection->FieldSize(*slot.message, slot.field)) {
        reflection->SetRepeatedString(slot.message, slot.field, slot.index, value);
      } else {
        reflection->AddString(slot.message, slot.field, value);
      }
      note(slot.field);
    }
  }

  std::vector<std::string> changed;

 private:
  // A string the texts go into: a field, or one entry of a list (an empty list gets one).
  struct Slot {
    Message* message;
    const FieldDescriptor* field;
    int index;
  };

  void slotsOf(Message& message, const FieldDescriptor* field) {
    if (!field->is_repeated()) {
      _slots.push_back({&message, field, -1});
      return;
    }
    const int count = message.GetReflection()->FieldSize(message, field);
    // An empty list still yields one slot, with index 0, so that its field is tried too.
    for (int n = 0; n < std::max(count, 1); ++n) _slots.push_back({&message, field, n});
  }

  // Without a set every field is wanted. Names are full ones, as in `changed`, so a returned name
  // can be passed back in.
  bool wanted(const FieldDescriptor* field) const { return !_only || _only->count(field->full_name()) > 0; }

  void note(const FieldDescriptor* field) {
    if (std::find(changed.begin(), changed.end(), field->full_name()) == changed.end())
      changed.push_back(field->full_name());
  }

  bool spend(std::size_t bytes) {
    // All or nothing: a refused amount leaves the budget as it was, so a smaller one can still
    // pass later.
    if (bytes > _budget) return false;
    _budget -= bytes;
    return true;
  }

  void fill(Message& message, const FieldDescriptor* field) {
    const Reflection* reflection = message.GetReflection();
    if (!field->is_repeated()) {
      if (!spend(_value.size())) return;
      reflection->SetString(&message, field, _value);
      note(field);
      return;
    }
    // An empty list gets one picture. The size is tested first, so a list with entries is not
    // charged here and then again in the loop.
    if (reflection->FieldSize(message, field) == 0 && spend(_value.size())) {
      reflection->AddString(&message, field, _value);
      note(field);
      return;
    }
    // When the budget runs out, the remaining entries keep the service's own bytes.
    for (int n = 0; n < reflection->FieldSize(message, field) && spend(_value.size()); ++n) {
      reflection->SetRepeatedString(&message, field, n, _value);
      note(field);
    }
  }

  // The first or the last second a time stamp names (0001-01-01, 9999-12-31), in turn.
  void stampAtLimit(Message& message, const FieldDescriptor* field) {
    const Reflection* reflection = message.GetReflection();
    const auto set = [&](Message& stamp) {
      const google::protobuf::Descriptor* type = stamp.GetDescriptor();
      // The turn starts at 0, so the first stamp gets the last second of 9999, the second one the
      // first second of year 1, and so on across the whole answer.
      stamp.GetReflection()->SetInt64(
          &stamp, type->FindFieldByName("seconds"),
          (_stampTurn++ % 2) ? std::int64_t(-62135596800) : std::int64_t(253402300799));
      // The largest nanos that a time stamp allows, at either end.
      stamp.GetReflection()->SetInt32(&stamp, type->FindFieldByName("nanos"), 999999999);
    };
    if (field->is_repeated()) {
      for (int n = 0; n < reflection->FieldSize(message, field); ++n)
        set(*reflection->MutableRepeatedMessage(&message, field, n));
    } else if (reflection->HasField(message, field)) {
      set(*reflection->MutableMessage(&message, field));
    } else {
      // A time the answer does not have stays unset and is not reported as changed.
      return;
    }
    note(field);
  }

  // The number at its largest or its lowest, in turn; ids, counts of pages and the page asked for stay.
  void numberAtLimit(Message& message, const FieldDescriptor* field) {
    static const std::set<std::string> kPaging = {"page",        "limit",       "total", "total_pages",
                                                  "offset",      "page_size",   "size",  "count",
                                                  "total_count", "unread_count"};
    // Ids and paging numbers stay so that the client can still match the answer and go through its
    // pages as usual.
    if (field->is_repeated() || isIdFieldName(field->name()) || kPaging.count(field->name())) return;
    const Reflection* reflection = message.GetReflection();
    const bool numeric = field->cpp_type() == FieldDescriptor::CPPTYPE_INT32 ||
                         field->cpp_type() == FieldDescriptor::CPPTYPE_INT64 ||
                         field->cpp_type() == FieldDescriptor::CPPTYPE_UINT32 ||
                         field->cpp_type() == FieldDescriptor::CPPTYPE_UINT64 ||
                         field->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE ||
                         field->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT;
    if (!numeric) return;
    // The turn moves on only here, after the fields that are no numbers have left, so strings,
    // flags and enums between two numbers do not disturb the alternation.
    const bool high = _turn++ % 2 == 0;
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32:
        reflection->SetInt32(
            &message, field,
            high ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min());
        break;
      case FieldDescriptor::CPPTYPE_INT64:
        reflection->SetInt64(
            &message, field,
            high ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min());
        break;
      case FieldDescriptor::CPPTYPE_UINT32:
        // An unsigned number has 0 as its lowest.
        reflection->SetUInt32(&message, field, high ? std::numeric_limits<std::uint32_t>::max() : 0);
        break;
      case FieldDescriptor::CPPTYPE_UINT64:
        reflection->SetUInt64(&message, field, high ? std::numeric_limits<std::uint64_t>::max() : 0);
        break;
      case FieldDescriptor::CPPTYPE_DOUBLE:
        // The lowest double is -DBL_MAX; numeric_limits<double>::min() would be the smallest
        // positive normal one.
        reflection->SetDouble(&message, field, high ? DBL_MAX : -DBL_MAX);
        break;
      case FieldDescriptor::CPPTYPE_FLOAT:
        reflection->SetFloat(&message, field, high ? FLT_MAX : -FLT_MAX);
        break;
      default:
        return;
    }
    note(field);
  }

  // The list brought to `rows` entries, copies of its own cycled (an empty list of messages gets
  // entries of the type with their ids set), within the budget.
  void grow(Message& message, const FieldDescriptor* field) {
    const Reflection* reflection = message.GetReflection();
    const int own = reflection->FieldSize(message, field);
    // A list already long enough is neither cut nor reported.
    if (own >= _sizes.rows) return;
    if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      // Each copy is charged at the size of the largest own entry, and at 16 bytes or more, so
      // that empty entries cost something too. Entries of 2,048 bytes stop at 12,288 copies under
      // the default budget of 24 MiB.
      std::size_t entryBytes = 16;
      for (int n = 0; n < own; ++n)
        entryBytes = std::max(entryBytes, reflection->GetRepeatedMessage(message, field, n).ByteSizeLong());
      for (int n = own; n < _sizes.rows && spend(entryBytes); ++n) {
        Message* entry = reflection->AddMessage(&message, field);
        // `n % own` stays below `own`, so the source is one of the service's entries and never an
        // earlier copy; otherwise ids would pile up suffixes such as "a~3~6". With 3 own entries,
        // row 7 copies entry 1.
        if (own > 0) entry->CopyFrom(reflection->GetRepeatedMessage(message, field, n % own));
        uniqueIds(*entry, n);
      }
    } else {
      // Plain values are charged a flat 8 bytes each, whatever their real length.
      for (int n = own; n < _sizes.rows && spend(8); ++n) {
        switch (field->cpp_type()) {
          case FieldDescriptor::CPPTYPE_STRING:
            reflection->AddString(
                &message, field,
                own > 0 ? reflection->GetRepeatedString(message, field, n % own) + "~" + std::to_string(n)
                        : "row-" + std::to_string(n));
            break;
          case FieldDescriptor::CPPTYPE_INT32:
            reflection->AddInt32(&message, field, n);
            break;
          case FieldDescriptor::CPPTYPE_INT64:
            reflection->AddInt64(&message, field, n);
            break;
          case FieldDescriptor::CPPTYPE_UINT32:
            reflection->AddUInt32(&message, field, std::uint32_t(n));
            break;
          case FieldDescriptor::CPPTYPE_UINT64:
            reflection->AddUInt64(&message, field, std::uint64_t(n));
            break;
          case FieldDescriptor::CPPTYPE_DOUBLE:
            reflection->AddDouble(&message, field, n);
            break;
          case FieldDescriptor::CPPTYPE_FLOAT:
            reflection->AddFloat(&message, field, float(n));
            break;
          case FieldDescriptor::CPPTYPE_BOOL:
            reflection->AddBool(&message, field, n % 2 == 0);
            break;
          case FieldDescriptor::CPPTYPE_ENUM:
            // Picked by position among the declared values, not by number, so each entry is a
            // value the enum defines even when its numbers have gaps.
            reflection->AddEnum(&message, field,
                                field->enum_type()->value(n % field->enum_type()->value_count()));
            break;
          // Handled by the branch above; listed to keep the switch complete.
          case FieldDescriptor::CPPTYPE_MESSAGE:
            break;
        }
      }
    }
    note(field);
  }

  // An entry's own ids made unique to the copy; those of its sub-messages stay the service's (the copies
  // of a row that names another record by an id inside a part name the same one).
  static void uniqueIds(Message& entry, int n) {
    const Reflection* reflection = entry.GetReflection();
    const google::protobuf::Descriptor* type = entry.GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* field = type->field(i);
      // Only single id fields are changed; a list of ids is copied as it is.
      if (field->is_repeated() || !isIdFieldName(field->name())) continue;
      if (field->cpp_type() == FieldDescriptor::CPPTYPE_STRING) {
        // In row 7 "abc" becomes "abc~7", and an empty id becomes "row~7". Numeric ids are
        // replaced by a high base plus the row number instead.
        const std::string own = reflection->GetString(entry, field);
        reflection->SetString(&entry, field, (own.empty() ? "row" : own) + "~" + std::to_string(n));
      } else if (field->cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
        reflection->SetInt64(&entry, field, 1'000'000'000 + n);
      } else if (field->cpp_type() == FieldDescriptor::CPPTYPE_INT32) {
        reflection->SetInt32(&entry, field, 1'000'000 + n);
      }
    }
  }

  void endless(Message& message, const FieldDescriptor* field) {
    if (field->is_repeated()) return;
    const Reflection* reflection = message.GetReflection();
    const std::string& name = field->name();
    // A name alone is not enough: below, the field must also have the type that fits its role, or
    // it is left alone and not reported.
    const bool count = name == "total_pages" || name == "total" || name.ends_with("_total");
    const bool more = name == "has_more" || name == "has_next" || name == "has_next_page";
    const bool cursor = name == "next_page_token" || name == "next_cursor" || name == "cursor";
    if (count && field->cpp_type() == FieldDescriptor::CPPTYPE_INT32) {
      reflection->SetInt32(&message, field, std::numeric_limits<std::int32_t>::max());
    } else if (count && field->cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
      // 2^62 is half the range of the type, so a client can add a page size to it without
      // overflow.
      reflection->SetInt64(&message, field, std::int64_t(1) << 62);
    } else if (more && field->cpp_type() == FieldDescriptor::CPPTYPE_BOOL) {
      reflection->SetBool(&message, field, true);
    } else if (cursor && field->cpp_type() == FieldDescriptor::CPPTYPE_STRING) {
      // The suffix keeps the token from being empty, which would commonly mean the last page.
      reflection->SetString(&message, field, reflection->GetString(message, field) + "+more");
    } else {
      return;
    }
    note(field);
  }

  HostileShape _shape;
  HostileSizes _sizes;
  // Not owned: the caller's set must outlive the walk. Null stands for every field.
  const std::set<std::string>* _only;
  // Bytes still to be given out. Pictures and rows spend it as they go; fillTexts divides it among
  // the slots instead.
  std::size_t _budget;
  std::string _value;
  std::vector<Slot> _slots;
  int _turn = 0;
  int _stampTurn = 0;
};

}  // namespace

namespace {

// A minimal writer of the protobuf wire format, appending to `bytes`; it covers just what rows of
// texts and messages need.
class WireRows {
 public:
  void varint(std::uint64_t value) {
    // Seven bits at a time, lowest first, with the top bit set on each byte but the last: 300
    // becomes AC 02.
    for (; value >= 0x80; value >>= 7) bytes += char((value & 0x7f) | 0x80);
    bytes += char(value);
  }
  // Field number and wire type share one varint: field 3 with type 2 is 3 * 8 + 2 = 1A.
  void tag(int number, int wireType) { varint(std::uint64_t(number) << 3 | std::uint64_t(wireType)); }
  void delimited(int number, const std::string& value) {
    // Wire type 2 is a length followed by that many bytes, the form of strings and embedded
    // messages alike.
    tag(number, 2);
    varint(value.size());
    bytes += value;
  }
  std::string bytes;
};

// The row's id: the field "id", else its first text field ending in "_id".
const FieldDescriptor* idFieldOf(const google::protobuf::Descriptor* type) {
  // An "id" that is a number or a list does not qualify, and the search goes on to the "_id"
  // fields.
  if (const FieldDescriptor* id = type->FindFieldByName("id");
      id && !id->is_repeated() && id->type() == FieldDescriptor::TYPE_STRING)
    return id;
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* field = type->field(i);
    if (!field->is_repeated() && field->type() == FieldDescriptor::TYPE_STRING &&
        isIdFieldName(field->name()))
      return field;
  }
  // With no text id the rows of this type are written as empty messages.
  return nullptr;
}

// "<prefix><n in base 36>"
std::string rowId(const std::string& prefix, int n) {
  std::string digits;
  // Digits come out lowest first and are reversed at the end. The loop runs at least once, so 0
  // gives "0"; 35 gives "z" and 36 gives "10". `n` must not be negative, as it indexes the digits.
  do {
    digits += "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
    n /= 36;
  } while (n > 0);
  return prefix + std::string(digits.rbegin(), digits.rend());
}

// The lists of the message `type` that grow (of those named in `lists`, when it names any).
std::vector<const FieldDescriptor*> growingLists(const google::protobuf::Descriptor* type,
                                                 const std::set<std::string>& lists) {
  std::vector<const FieldDescriptor*> fields;
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* field = type->field(i);
    // `lists` holds short field names, unlike the full names that makeHostile takes. Maps are left
    // out below: on the wire they are repeated messages too, but entries without a key would all
    // land on the same default key.
    if (!field->is_repeated() || (!lists.empty() && !lists.count(field->name()))) continue;
    if (field->type() == FieldDescriptor::TYPE_STRING ||
        (field->type() == FieldDescriptor::TYPE_MESSAGE && !field->is_map()))
      fields.push_back(field);
  }
  return fields;
}

// The list, `rows` more rows within `bytes`, written to `out`.
void rowsOfList(const FieldDescriptor* field, int rows, const std::string& idPrefix, std::size_t bytes,
                WireRows& out) {
  const std::string prefix = idPrefix + std::to_string(field->number()) + "-";
  // Counted from what `out` already holds, so that lists written earlier to the same buffer do not
  // eat into this one's share.
  const std::size_t end = out.bytes.size() + bytes;
  const FieldDescriptor* id =
      field->type() == FieldDescriptor::TYPE_MESSAGE ? idFieldOf(field->message_type()) : nullptr;
  WireRows row;
  for (int n = 0; n < rows && out.bytes.size() < end; ++n) {
    if (field->type() == FieldDescriptor::TYPE_STRING) {
      out.delimited(field->number(), rowId(prefix, n));
      continue;
    }
    // One buffer serves all rows, which spares an allocation for each. In list 3, with the id in
    // field 1, row 0 is 0A 04 "r3-0", wrapped as 1A 06 and those six bytes: 8 bytes in all.
    row.bytes.clear();
    if (id) row.delimited(id->number(), rowId(prefix, n));
    out.delimited(field->number(), row.bytes);
  }
}

}  // namespace

std::string tinyRowId(const std::string& idPrefix, int list, int n) {
  // Has to build the prefix just as rowsOfList does, or tests would look for ids that no row has.
  // List 3, row 37 with prefix "r" gives "r3-11".
  return rowId(idPrefix + std::to_string(list) + "-", n);
}

std::string tinyRows(const google::protobuf::Descriptor* answer, int rows, const std::string& idPrefix,
                     const std::set<std::string>& lists, std::size_t maxBytes) {
  // The lists at the top, and those of each part that holds one message (none when `lists` names some).
  struct Part {
    const FieldDescriptor* field;  // none for the top
    std::vector<const FieldDescriptor*> lists;
  };
  std::vector<Part> parts = {{nullptr, growingLists(answer, lists)}};
  std::size_t growing = parts.front().lists.size();
  // Looks one level down only, at single message fields, and not at all when `lists` names the
  // lists to grow.
  for (int i = 0; i < answer->field_count() && lists.empty(); ++i) {
    const FieldDescriptor* field = answer->field(i);
    if (field->is_repeated() || field->type() != FieldDescriptor::TYPE_MESSAGE) continue;
    parts.push_back({field, growingLists(field->message_type(), {})});
    growing += parts.back().lists.size();
  }
  // Nothing to grow; this also keeps the division below from dividing by zero.
  if (growing == 0) return {};
  // Each list its share of the bytes.
  const std::size_t share = maxBytes / growing;
  WireRows out;
  for (const Part& part : parts) {
    // A part's rows are gathered apart, because its length has to be written before its content.
    // Top-level rows go straight to `out`.
    WireRows rowsOfPart;
    WireRows& into = part.field ? rowsOfPart : out;
    // The part's name goes into the ids, so that lists with the same field number in two parts do
    // not share them: part "issue", list 5 starts at "rissue.5-0".
    const std::string prefix = part.field ? idPrefix + part.field->name() + "." : idPrefix;
    for (const FieldDescriptor* list : part.lists) rowsOfList(list, rows, prefix, share, into);
    // An empty part is not written, since even zero bytes of content would make the field present
    // in an answer that lacks it.
    if (part.field && !rowsOfPart.bytes.empty()) out.delimited(part.field->number(), rowsOfPart.bytes);
  }
  // A member is not moved by a plain return, so without std::move the whole buffer, tens of
  // megabytes by default, would be copied.
  return std::move(out.bytes);
}

std::vector<std::string> makeHostile(Message& answer, HostileShape shape, const HostileSizes& sizes,
                                     const std::set<std::string>* only) {
  HostileWalk walk(shape, sizes, only);
  walk.walk(answer, 0);
  // Must follow the walk, which finds the slots the budget is divided by. For shapes that are not
  // texts there are no slots and this does nothing.
  walk.fillTexts();
  return walk.changed;
}

}  // namespace test
