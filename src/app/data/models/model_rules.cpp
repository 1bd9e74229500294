#include "data/models/model_rules.h"

#include "core/dev_log.h"

#include <QRegularExpression>

#include <google/protobuf/timestamp.pb.h>

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;
// The farthest a parsed date may lie from the epoch: 100000000 days.
constexpr qint64 kMaxMillisFromEpoch = 8640000000000000LL;

MicroDateTime timestampToMicros(const google::protobuf::Timestamp& timestamp, MicroDateTime::Zone zone) {
  // Values beyond the range of 64-bit microseconds (some 292000 years) saturate rather than wrap.
  qint64 micros = 0;
  if (__builtin_mul_overflow(timestamp.seconds(), kMicrosPerSecond, &micros) ||
      __builtin_add_overflow(micros, qint64(timestamp.nanos() / 1000), &micros)) {
    micros =
        timestamp.seconds() < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
  }
  return MicroDateTime::fromMicrosecondsSinceEpoch(micros, zone);
}

// A text of the number forms that count as seconds since the epoch; absent when it is none of them.
// Throws for numbers that are no representable date.
std::optional<MicroDateTime> parseEpochSeconds(const QString& trimmed) {
  static const QRegularExpression decimalInteger(QStringLiteral("^[+-]?[0-9]+$"));
  static const QRegularExpression hexInteger(QStringLiteral("^([+-]?)0[xX]([0-9a-fA-F]+)$"));
  static const QRegularExpression fraction(
      QStringLiteral("^[+-]?(NaN|Infinity|([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?)$"));

  std::optional<qint64> integer;
  if (decimalInteger.match(trimmed).hasMatch()) {
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (ok) integer = value;  // else too long for 64 bits: read below as a fraction, far out of range
  } else if (const auto hex = hexInteger.match(trimmed); hex.hasMatch()) {
    bool ok = false;
    const qint64 value = hex.captured(2).toLongLong(&ok, 16);
    if (!ok) return std::nullopt;  // more than 63 bits: not an integer the parser accepts
    integer = hex.captured(1) == u'-' ? -value : value;
  } else if (!fraction.match(trimmed).hasMatch()) {
    return std::nullopt;
  }

  qint64 millis = 0;
  if (integer) {
    if (*integer > kMaxMillisFromEpoch / 1000 || *integer < -kMaxMillisFromEpoch / 1000) {
      throw std::range_error("parseIsoDate: the time lies outside the representable range");
    }
    millis = *integer * 1000;
  } else {
    // from_chars reads the C form whatever the process locale, takes no "+" and spells "inf".
    QByteArray number = trimmed.toLatin1();
    if (number.startsWith('+')) number.remove(0, 1);
    number.replace("Infinity", "inf");
    double seconds = 0;
    std::from_chars(number.constData(), number.constData() + number.size(), seconds);
    const double product = seconds * 1000.0;
    if (!std::isfinite(product)) throw std::domain_error("parseIsoDate: the time is not a finite number");
    const double rounded = std::round(product);  // halves away from zero
    if (std::fabs(rounded) > double(kMaxMillisFromEpoch)) {
      throw std::range_error("parseIsoDate: the time lies outside the representable range");
    }
    millis = qint64(rounded);
  }
  return MicroDateTime::fromMillisecondsSinceEpoch(millis, MicroDateTime::Zone::Local);
}

bool isLeapYear(qint64 year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(qint64 year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<MicroDateTime> parseIsoText(const QString& text) {
  static const QRegularExpression iso(
      QStringLiteral("^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"                            // date
                     "(?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"  // time
                     "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));  // zone, only after a time
  const QRegularExpressionMatch m = iso.match(text);
  if (!m.hasMatch()) return std::nullopt;

  const auto number = [&m](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };
  const qint64 year = m.captured(1).toLongLong();
  const int month = number(2);
  const int day = number(3);
  const int hour = number(4);
  const int minute = number(5);
  const int second = number(6);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // The fraction is kept to microseconds: further digits are dropped.
  const QString fractionDigits = (m.captured(7) + QStringLiteral("000000")).left(6);
  const int microsecond = fractionDigits.toInt();

  if (m.captured(8).isEmpty()) {
    return MicroDateTime::fromCalendarFields(year, month, day, hour, minute, second, microsecond,
                                             MicroDateTime::Zone::Local);
  }
  const MicroDateTime wall = MicroDateTime::fromCalendarFields(year, month, day, hour, minute, second,
                                                               microsecond, MicroDateTime::Zone::Utc);
  qint64 offsetSeconds = 0;
  if (!m.captured(9).isEmpty()) {
    offsetSeconds = qint64(number(10)) * 3600 + qint64(number(11)) * 60;
    if (m.captured(9) == u'-') offsetSeconds = -offsetSeconds;
  }
  return MicroDateTime::fromMicrosecondsSinceEpoch(
      wall.microsecondsSinceEpoch() - offsetSeconds * kMicrosPerSecond, MicroDateTime::Zone::Utc);
}

}  // namespace

std::optional<QString> nonEmpty(const std::string& value) {
  if (value.empty()) return std::nullopt;
  return textOf(value);
}

std::optional<QString> nonEmpty(const std::optional<QString>& value) {
  if (!value || value->isEmpty()) return std::nullopt;
  return value;
}

std::optional<MicroDateTime> tsToDate(const google::protobuf::Timestamp& timestamp) {
  if (timestamp.seconds() == 0 && timestamp.nanos() == 0) return std::nullopt;
  return timestampToMicros(timestamp, MicroDateTime::Zone::Local);
}

std::optional<MicroDateTime> tsToUtcDate(const google::protobuf::Timestamp& timestamp) {
  if (timestamp.seconds() == 0 && timestamp.nanos() == 0) return std::nullopt;
  return timestampToMicros(timestamp, MicroDateTime::Zone::Utc);
}

std::optional<MicroDateTime> parseIsoDate(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  if (auto seconds = parseEpochSeconds(text->trimmed())) return seconds;
  return parseIsoText(*text);
}

std::optional<QString> dateToJson(const std::optional<MicroDateTime>& value) {
  if (!value) return std::nullopt;
  return value->toIsoString();
}

void writeTimestamp(const MicroDateTime& value, google::protobuf::Timestamp* target) {
  const qint64 micros = value.microsecondsSinceEpoch();
  qint64 seconds = micros / kMicrosPerSecond;
  qint64 rest = micros % kMicrosPerSecond;
  if (rest < 0) {
    seconds -= 1;
    rest += kMicrosPerSecond;
  }
  target->set_seconds(seconds);
  target->set_nanos(int(rest * 1000));
}

qsizetype shownLength(ShownKind kind) {
  switch (kind) {
    case ShownKind::name:
      return kShownNameLength;
    case ShownKind::title:
      return kShownTitleLength;
    case ShownKind::body:
      return kShownBodyLength;
  }
  return kShownBodyLength;
}

namespace {

const char* shownKindName(ShownKind kind) {
  switch (kind) {
    case ShownKind::name:
      return "name";
    case ShownKind::title:
      return "title";
    case ShownKind::body:
      return "body";
  }
  return "text";
}

// Logs the first cuts of a kind and then every tenfold, so that a list of thousands of long texts
// writes a few lines.
void logCut(ShownKind kind, std::size_t bytes) {
  static std::array<std::atomic<qint64>, 3> counts{};
  const qint64 count = ++counts[std::size_t(kind)];
  qint64 next = 1;
  while (next < count && next < 1000000000) next *= 10;
  if (count > 3 && count != next) return;
  qCInfo(lcData).nospace() << "Shown " << shownKindName(kind) << " cut to " << shownLength(kind)
                           << " characters of " << qulonglong(bytes) << " bytes (" << count << " so far)";
}

}  // namespace

QString shownText(const std::string& value, ShownKind kind) {
  const qsizetype bound = shownLength(kind);
  // A UTF-8 character of n bytes is at most n / 2 UTF-16 code units rounded up, so the first three
  // bytes for each unit of the bound (and a character more) decode to more than the bound whenever the
  // whole text does: the rest of a long text is never decoded.
  const std::size_t decoded = std::min(value.size(), std::size_t(bound) * 3 + 4);
  QString text = QString::fromUtf8(value.data(), qsizetype(decoded));
  if (decoded == value.size() && text.size() <= bound) return text;
  qsizetype keep = bound;
  if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;
  text.truncate(keep);
  text.append(QChar(0x2026));
  logCut(kind, value.size());
  return text;
}
