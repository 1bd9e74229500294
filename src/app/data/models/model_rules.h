#pragma once

// How a protocol field becomes a field of a transport model. Every model field follows one of these
// rules; the model's fromProto names it beside the field:
//   copy          the value unchanged (an empty string stays empty, an unset scalar is its default)
//   non-empty     nonEmpty(): absent when the string is empty
//   present       present()/presentText()/presentModel(): absent unless the message carries the field
//   non-zero      nonZero(): absent when the int32 is 0
//   int64         the int64 as qint64, bit for bit (an ACL mask with bit 63 set is negative)
//   time          tsToDate(): absent for a zero Timestamp, else a local date-time
//   list          listOf()/textList(): a new list in the message's order, empty when the field is
//   list or absent  listOrAbsent()/textListOrAbsent(): as list, but empty gives absent
//   entities      entityListOf(): as list, each element made into its entity at once (below)
//   map           OrderedMap filled in the message's order, a later equal key replacing the value
//   shown         shownText(): a text the user only reads, bounded by the kind of field
//
// Models and entities are plain aggregates, values that are never shared: a copy is a new value.
// Every member has a default initializer, so designated initializers may name only some members.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <utility>

#include "domain/entities/micro_date_time.h"

namespace google::protobuf {
class Timestamp;
}

// copy: protocol strings are UTF-8.
inline QString textOf(const std::string& value) {
  return QString::fromStdString(value);
}

// shown: a text the user only reads and never edits and sends back (another user's comment, a notice's
// title, an issue's summary), bounded once here, by the kind of field, in what the program keeps of it
// and converts. What a screen lays out of it (its lines, its bidirectional controls, its marks, as of
// every other outside text) is bounded where the widget takes it, by shownOutsideText and the labels
// built on it.
// A text within its kind's bound is copied whole. A longer one keeps its start, cut at the bound (never
// inside a surrogate pair), and ends with "…"; the cut is logged with the length the service sent (the
// first cuts of each kind, then every tenfold). Texts the user can edit and save back follow the copy
// rule: they are never cut.
enum class ShownKind { name, title, body };
inline constexpr qsizetype kShownNameLength = 1000;
inline constexpr qsizetype kShownTitleLength = 4000;
// A body (an issue's description or comment, a notice's text) is read whole, selected and copied from
// the view that lays out texts of any length: a pasted log or stack trace of some thousands of lines
// (3,000 lines of a hundred characters, 300,000) stays whole, and only what passes a megabyte of text,
// far beyond anything typed or pasted by hand, is cut.
inline constexpr qsizetype kShownBodyLength = 1000000;
qsizetype shownLength(ShownKind kind);
QString shownText(const std::string& value, ShownKind kind);

// non-empty
std::optional<QString> nonEmpty(const std::string& value);
// The non-empty rule applied to a model's value once more when it becomes an entity.
std::optional<QString> nonEmpty(const std::optional<QString>& value);

// non-zero
inline std::optional<qint64> nonZero(qint32 value) {
  return value == 0 ? std::nullopt : std::optional<qint64>(value);
}

// present, for a scalar declared `optional` in the schema: presentInteger(m.has_size(), m.size()).
template <typename T>
std::optional<qint64> presentInteger(bool has, T value) {
  return has ? std::optional<qint64>(qint64(value)) : std::nullopt;
}
inline std::optional<QString> presentText(bool has, const std::string& value) {
  return has ? std::optional<QString>(textOf(value)) : std::nullopt;
}
// present, for a sub-message: presentModel<PlanModel>(m.has_plan(), m.plan()).
template <typename Model, typename Message>
std::optional<Model> presentModel(bool has, const Message& message) {
  return has ? std::optional<Model>(Model::fromProto(message)) : std::nullopt;
}

// time: a Timestamp as a local date-time; seconds 0 and nanos 0 (or a field the message does not
// carry) give absent. Microseconds are seconds * 1000000 + nanos / 1000, truncated toward zero, with
// no range check or normalisation (nanos of a second or more simply add up).
std::optional<MicroDateTime> tsToDate(const google::protobuf::Timestamp& timestamp);
// The same instant marked as UTC: the rule of the report models.
std::optional<MicroDateTime> tsToUtcDate(const google::protobuf::Timestamp& timestamp);

// A date-time sent as text. Absent or empty gives absent. A text that is a number (decimal or 0x-hex
// integer, decimal fraction with exponent, NaN, Infinity; surrounding white space allowed) is seconds
// since the epoch, rounded half away from zero to milliseconds, as a local date-time. Otherwise an
// ISO-8601 date or date-time: with a zone it gives UTC, without one a local date-time; anything else,
// fields out of range included, gives absent.
// Throws std::range_error for a number more than 100000000 days away from the epoch, and
// std::domain_error for a number whose milliseconds are not finite (NaN, Infinity).
std::optional<MicroDateTime> parseIsoDate(const std::optional<QString>& text);

// The JSON text of a date-time (MicroDateTime::toIsoString); absent gives absent.
std::optional<QString> dateToJson(const std::optional<MicroDateTime>& value);

// Writes a date-time into a request's Timestamp (whole seconds toward the past, nanos 0 to 999999999).
// Call it only when there is a date to send: a field without one is left unset, never sent as an
// empty Timestamp.
void writeTimestamp(const MicroDateTime& value, google::protobuf::Timestamp* target);

// list: each element through Model::fromProto, in order.
template <typename Model, typename Repeated>
QList<Model> listOf(const Repeated& repeated) {
  QList<Model> list;
  list.reserve(qsizetype(repeated.size()));
  for (const auto& element : repeated) list.append(Model::fromProto(element));
  return list;
}
// entities: a list no count names (a stock's balances, a report's entries, an issue's thread: up to
// asked_rows::kListRowsBound rows) is read straight into its entities, each element through
// Model::fromProto and its toDomain, in order, with no list of models between. It is read where the
// reply is decoded, off the interface thread, so the interface thread copies none of its rows: the
// answer is the list, or the model that holds it hands it on whole from its toDomain (the list is
// shared, not copied). Its rows' toDomain therefore touch nothing of the interface thread's (no
// translations, no locator, no widgets, pictures or settings), as fromProto does not.
template <typename Model, typename Repeated>
auto entityListOf(const Repeated& repeated) {
  QList<decltype(Model::fromProto(*repeated.begin()).toDomain())> list;
  list.reserve(qsizetype(repeated.size()));
  for (const auto& element : repeated) list.append(Model::fromProto(element).toDomain());
  return list;
}
// list or absent
template <typename Model, typename Repeated>
std::optional<QList<Model>> listOrAbsent(const Repeated& repeated) {
  if (repeated.empty()) return std::nullopt;
  return listOf<Model>(repeated);
}
// list, of texts
template <typename Repeated>
QStringList textList(const Repeated& repeated) {
  QStringList list;
  list.reserve(qsizetype(repeated.size()));
  for (const std::string& element : repeated) list.append(textOf(element));
  return list;
}
// list or absent, of texts
template <typename Repeated>
std::optional<QStringList> textListOrAbsent(const Repeated& repeated) {
  if (repeated.empty()) return std::nullopt;
  return textList(repeated);
}

// Each model of a list through its toDomain, in order.
template <typename Model>
auto toDomainList(const QList<Model>& models) {
  QList<decltype(std::declval<const Model&>().toDomain())> list;
  list.reserve(models.size());
  for (const Model& model : models) list.append(model.toDomain());
  return list;
}
template <typename Model>
auto toDomainList(const std::optional<QList<Model>>& models)
    -> std::optional<decltype(toDomainList(*models))> {
  if (!models) return std::nullopt;
  return toDomainList(*models);
}
// An optional model through its toDomain.
template <typename Model>
auto toDomainOptional(const std::optional<Model>& model) -> std::optional<decltype(model->toDomain())> {
  if (!model) return std::nullopt;
  return model->toDomain();
}
