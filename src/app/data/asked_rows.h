#pragma once

// A list request names how many rows it wants in its field "limit"; an answer that brings more keeps
// the rows asked for and drops the rest, so that a broken or hostile service cannot make one page cost
// as much as a thousand.

#include <QString>
#include <QtGlobal>

namespace google::protobuf {
class Message;
}

namespace asked_rows {

// The rows `request` asks for: its integer field "limit" when that is above 0, else 0 (no bound).
qint64 of(const google::protobuf::Message& request);

// Cuts every repeated message field at the top of `answer` to `rows` entries (nothing when `rows` is 0)
// and writes one developer-log line naming `label` when it dropped any. The number of rows dropped.
qint64 cut(google::protobuf::Message& answer, qint64 rows, const QString& label);

}  // namespace asked_rows
