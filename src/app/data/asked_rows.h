#pragma once

// A list request names how many rows it wants in its field "limit"; an answer that brings more keeps
// the rows asked for and drops the rest, so that a broken or hostile service cannot make one page cost
// as much as a thousand. Lists that no count names are held to a bound far above any ordinary list, at
// every depth, and an answer to a bound of rows in all: an answer of millions of tiny rows within the
// receive limit (64 MiB hold some 20 million) is cut on the wire, before a row of it is parsed, and costs
// the program the rows it keeps.

#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace google::protobuf {
class Descriptor;
class Message;
}  // namespace google::protobuf

namespace asked_rows {

// The most rows a list keeps where no count is asked, at any depth: a report of every product of a
// large workspace, the thread of an issue of years, the select-all of a registry stay far below it, and so
// does the bound a place holds a list to itself (a stock's subtree of 100,000 stocks, past which it is
// refused with a message): such a place still sees a list past its own bound as one.
inline constexpr qint64 kListRowsBound = 200000;
// The most rows an answer keeps in all its lists together (rows within rows counted too), so that a page
// of rows each carrying a list of thousands stays bounded as a whole.
inline constexpr qint64 kAnswerRowsBound = 400000;

// The rows `request` asks for: its integer field "limit" when that is above 0, else 0 (no bound).
qint64 of(const google::protobuf::Message& request);

// The list of an answer of `type` that a request's count asks rows of: the one its paging fields count,
// which come right after it ("total" follows it), or else its only list at the top; none (0) when it has
// neither. Its field number.
int askedList(const google::protobuf::Descriptor* type);

// Which rows of an answer's lists are kept.
struct Bounds {
  // The rows kept of the asked list (askedList); 0 for kListRowsBound. Every other list, at the top or
  // below it, keeps kListRowsBound.
  qint64 top = 0;
  // The asked list keeps its last rows instead of its first, and the answer's bound of rows in all is
  // spent on them first, the last first: the newest of an answer that lists them oldest first.
  bool newest = false;
};

// The bounds of the answer to `request`: the rows it asks for, the first of each list.
Bounds askedBy(const google::protobuf::Message& request);

// What the lists of an answer carried, before any row was dropped.
struct Carried {
  // The rows of each list at the top of the answer, by the field's number.
  std::map<int, qint64> top;
  // The field number of the asked list (askedList), 0 when the answer has none.
  int asked = 0;
  // The rows dropped, at every depth.
  qint64 dropped = 0;
  // The rows the list of that number carried at the top of the answer (0 when it carried none).
  qint64 rowsOf(int fieldNumber) const;
  // The most rows one list at the top carried.
  qint64 most() const;
};

// An answer's bytes with its lists held to their bounds: the rows past them are skipped without being
// parsed, and so are fields the schema does not name (which the program never reads, and which would
// otherwise be kept, each on its own, however many there are).
struct Kept {
  std::string bytes;
  Carried carried;
};

// `bytes` as an encoding of `type`, its lists held to `bounds`; none when they are not a well-formed
// encoding (a length past the end, a broken number, a group never closed, deeper than a parser goes).
std::optional<Kept> keep(std::string_view bytes, const google::protobuf::Descriptor* type,
                         const Bounds& bounds);
// The same of an encoding that came in pieces (as a reply comes off the wire), read where they lie: the
// pieces, in order, are the encoding.
std::optional<Kept> keep(std::span<const std::string_view> pieces, const google::protobuf::Descriptor* type,
                         const Bounds& bounds);

// Writes one developer-log line naming `label` when rows were dropped: what the asked list carried past
// the rows asked (`asked`, 0 when none was), else the most a list carried.
void logDropped(const Carried& carried, qint64 asked, const QString& label);

}  // namespace asked_rows
