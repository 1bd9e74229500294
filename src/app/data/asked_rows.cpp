#include "data/asked_rows.h"

#include <algorithm>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "core/dev_log.h"

namespace asked_rows {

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

qint64 cut(google::protobuf::Message& answer, qint64 rows, const QString& label) {
  if (rows <= 0) return 0;
  const auto* descriptor = answer.GetDescriptor();
  const auto* reflection = answer.GetReflection();
  qint64 dropped = 0;
  qint64 received = 0;
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const FieldDescriptor* field = descriptor->field(i);
    if (!field->is_repeated() || field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    const int size = reflection->FieldSize(answer, field);
    if (size <= rows) continue;
    received = std::max<qint64>(received, size);
    for (int n = size; n > rows; --n) reflection->RemoveLast(&answer, field);
    dropped += size - rows;
  }
  if (dropped > 0)
    qCWarning(lcData).noquote() << label << "answered" << received << "rows where" << rows
                                << "were asked; the rows beyond those were dropped";
  return dropped;
}

}  // namespace asked_rows
