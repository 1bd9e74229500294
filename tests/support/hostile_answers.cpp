#include "hostile_answers.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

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
    case HostileShape::pictures:
      return "pictures";
  }
  return "?";
}

std::string unbrokenLine(int bytes) {
  static const std::string unit = "NoBreakAnywhere0123456789";
  std::string line;
  line.reserve(std::size_t(bytes));
  while (int(line.size()) < bytes)
    line.append(unit, 0, std::min(unit.size(), std::size_t(bytes) - line.size()));
  return line;
}

std::string openMarkup(int bytes) {
  static const std::string unit =
      "<span style=\"color:red\">[<b>(<a href=\"x\">{<i>**_<table><tr><td>`<div><span style=\"\">";
  std::string markup;
  markup.reserve(std::size_t(bytes));
  while (int(markup.size()) < bytes)
    markup.append(unit, 0, std::min(unit.size(), std::size_t(bytes) - markup.size()));
  return markup;
}

namespace {

// The segments of a JPEG up to its end marker: where its scans (SOS header and entropy-coded data) start
// and end, and where the end marker is.
struct JpegScans {
  std::vector<std::pair<std::size_t, std::size_t>> scans;
  std::size_t end = 0;
};

JpegScans findJpegScans(const std::string& jpeg) {
  JpegScans found;
  const auto byte = [&](std::size_t at) { return std::uint8_t(jpeg[at]); };
  std::size_t at = 2;
  while (at + 1 < jpeg.size()) {
    if (byte(at) != 0xFF) throw std::runtime_error("progressiveJpeg: no marker where one was due");
    const std::uint8_t marker = byte(at + 1);
    if (marker == 0xD9) {
      found.end = at;
      return found;
    }
    const std::size_t length = (std::size_t(byte(at + 2)) << 8) | byte(at + 3);
    std::size_t next = at + 2 + length;
    if (marker == 0xDA) {
      while (next + 1 < jpeg.size() && !(byte(next) == 0xFF && byte(next + 1) != 0x00 &&
                                         (byte(next + 1) < 0xD0 || byte(next + 1) > 0xD7)))
        ++next;
      found.scans.emplace_back(at, next);
    }
    at = next;
  }
  throw std::runtime_error("progressiveJpeg: no end marker");
}

}  // namespace

std::string progressiveJpeg(int scans) {
  QImage image(1024, 1024, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x / 8, y / 8, 128);
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  writer.setQuality(90);
  if (!writer.write(image))
    throw std::runtime_error("progressiveJpeg: " + writer.errorString().toStdString());
  const std::string jpeg = buffer.data().toStdString();
  const JpegScans found = findJpegScans(jpeg);
  if (found.scans.empty()) throw std::runtime_error("progressiveJpeg: the writer made no scan");
  std::string out = jpeg.substr(0, found.end);
  const auto [first, last] = found.scans.back();
  const std::string repeated = jpeg.substr(first, last - first);
  for (int n = int(found.scans.size()); n < scans; ++n) out += repeated;
  out += "\xFF\xD9";
  return out;
}

namespace {

bool isIdFieldName(const std::string& name) {
  return name == "id" || (name.size() > 3 && name.compare(name.size() - 3, 3, "_id") == 0);
}

class HostileWalk {
 public:
  HostileWalk(HostileShape shape, const HostileSizes& sizes, const std::set<std::string>* only)
      : _shape(shape), _sizes(sizes), _only(only), _budget(sizes.answerBytes) {
    if (shape == HostileShape::longText) _value = unbrokenLine(sizes.textBytes);
    if (shape == HostileShape::markup) _value = openMarkup(sizes.markupBytes);
    if (shape == HostileShape::pictures) _value = progressiveJpeg(sizes.scans);
  }

  void walk(Message& message, int depth) {
    if (depth > 6) return;
    const Reflection* reflection = message.GetReflection();
    const google::protobuf::Descriptor* type = message.GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* field = type->field(i);
      if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        if (field->is_repeated()) {
          if (_shape == HostileShape::manyRows && wanted(field)) grow(message, field);
          const int count = reflection->FieldSize(message, field);
          for (int n = 0; n < count && (_shape != HostileShape::manyRows); ++n)
            walk(*reflection->MutableRepeatedMessage(&message, field, n), depth + 1);
        } else if (reflection->HasField(message, field)) {
          walk(*reflection->MutableMessage(&message, field), depth + 1);
        }
        continue;
      }
      if (!wanted(field)) continue;
      switch (_shape) {
        case HostileShape::longText:
        case HostileShape::markup:
          if (field->type() == FieldDescriptor::TYPE_STRING) fill(message, field);
          break;
        case HostileShape::pictures:
          if (field->type() == FieldDescriptor::TYPE_BYTES) fill(message, field);
          break;
        case HostileShape::manyRows:
          if (field->is_repeated()) grow(message, field);
          break;
        case HostileShape::endlessPages:
          endless(message, field);
          break;
      }
    }
  }

  std::vector<std::string> changed;

 private:
  bool wanted(const FieldDescriptor* field) const { return !_only || _only->count(field->full_name()) > 0; }

  void note(const FieldDescriptor* field) {
    if (std::find(changed.begin(), changed.end(), field->full_name()) == changed.end())
      changed.push_back(field->full_name());
  }

  bool spend(std::size_t bytes) {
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
    if (reflection->FieldSize(message, field) == 0 && spend(_value.size())) {
      reflection->AddString(&message, field, _value);
      note(field);
      return;
    }
    for (int n = 0; n < reflection->FieldSize(message, field) && spend(_value.size()); ++n) {
      reflection->SetRepeatedString(&message, field, n, _value);
      note(field);
    }
  }

  // The list brought to `rows` entries, copies of its own cycled (an empty list of messages gets
  // entries of the type with their ids set), within the budget.
  void grow(Message& message, const FieldDescriptor* field) {
    const Reflection* reflection = message.GetReflection();
    const int own = reflection->FieldSize(message, field);
    if (own >= _sizes.rows) return;
    if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      std::size_t entryBytes = 16;
      for (int n = 0; n < own; ++n)
        entryBytes = std::max(entryBytes, reflection->GetRepeatedMessage(message, field, n).ByteSizeLong());
      for (int n = own; n < _sizes.rows && spend(entryBytes); ++n) {
        Message* entry = reflection->AddMessage(&message, field);
        if (own > 0) entry->CopyFrom(reflection->GetRepeatedMessage(message, field, n % own));
        uniqueIds(*entry, n);
      }
    } else {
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
            reflection->AddEnum(&message, field,
                                field->enum_type()->value(n % field->enum_type()->value_count()));
            break;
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
      if (field->is_repeated() || !isIdFieldName(field->name())) continue;
      if (field->cpp_type() == FieldDescriptor::CPPTYPE_STRING) {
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
    const bool count = name == "total_pages" || name == "total" || name.ends_with("_total");
    const bool more = name == "has_more" || name == "has_next" || name == "has_next_page";
    const bool cursor = name == "next_page_token" || name == "next_cursor" || name == "cursor";
    if (count && field->cpp_type() == FieldDescriptor::CPPTYPE_INT32) {
      reflection->SetInt32(&message, field, std::numeric_limits<std::int32_t>::max());
    } else if (count && field->cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
      reflection->SetInt64(&message, field, std::int64_t(1) << 62);
    } else if (more && field->cpp_type() == FieldDescriptor::CPPTYPE_BOOL) {
      reflection->SetBool(&message, field, true);
    } else if (cursor && field->cpp_type() == FieldDescriptor::CPPTYPE_STRING) {
      reflection->SetString(&message, field, reflection->GetString(message, field) + "+more");
    } else {
      return;
    }
    note(field);
  }

  HostileShape _shape;
  HostileSizes _sizes;
  const std::set<std::string>* _only;
  std::size_t _budget;
  std::string _value;
};

}  // namespace

std::vector<std::string> makeHostile(Message& answer, HostileShape shape, const HostileSizes& sizes,
                                     const std::set<std::string>* only) {
  HostileWalk walk(shape, sizes, only);
  walk.walk(answer, 0);
  return walk.changed;
}

}  // namespace test
