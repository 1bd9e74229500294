#pragma once

#include "fake_backend/fake_area.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

// TalvexService per user: Convert keeps the JSON file and answers the workbook made of it (see
// spreadsheetOf) with its conversion, named after the source as the client names a converted file
// ("orders.json" gives "orders.xlsx", ".json" "result.xlsx"); a file that is no JSON document is refused
// as bad input, 40000, and not kept. The conversion's dates are text (created as ISO 8601, updated as
// seconds since the epoch); ListConversions pages the caller's conversions, newest first when asked to
// sort by "created_at" descending, else oldest first; UpdateName, DeleteConversion and both downloads act
// on one of them, NOT_FOUND for an id the caller has none of.
class FakeTalvex : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  struct Conversion {
    std::string id;
    std::string userId;
    std::string name;
    std::string sourceFilename;
    std::string resultFilename;
    std::string source;
    std::string result;
    int64_t createdAt = 0;  // seconds since the epoch
    int64_t updatedAt = 0;
  };

  // A conversion of the JSON file as Convert makes it, made at `createdAt` (seconds since the epoch; 0:
  // the area's next moment); yields its id. Throws std::invalid_argument for a file that is no JSON
  // document.
  std::string addConversion(const std::string& userId, const std::string& sourceFilename,
                            const std::string& source, int64_t createdAt = 0);
  // The XLSX workbook the fake makes of a JSON document, created at `createdAt`: one sheet, a bold row
  // of column titles, then one row per element of an array (or one for an object). An object's keys are
  // the columns in the order they first appear; an element that is no object stands in the column
  // "value". Texts, numbers and true/false keep their kinds, null leaves the cell empty, and a nested
  // object or array is written as its JSON. None when the source is no JSON object or array; throws
  // std::runtime_error when the workbook cannot be written.
  static std::optional<std::string> spreadsheetOf(const std::string& source, int64_t createdAt);

 private:
  // The conversion kept, or none for a source that is no JSON document.
  const Conversion* _convert(const std::string& userId, const std::string& sourceFilename,
                             const std::string& source, int64_t createdAt);

  std::vector<Conversion> _conversions;  // oldest first, under the state's lock
  int64_t _clock = 1767225600;           // 2026-01-01
};

}  // namespace test
