#pragma once

#include "fake_backend/fake_area.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// TalvexService per user: Convert keeps the JSON file and answers a spreadsheet (bytes that begin like
// an XLSX archive and carry the source) with its conversion (a file that is no JSON document is refused
// as bad input, 40000, and not kept), whose dates are text (created as ISO 8601,
// updated as seconds since the epoch); ListConversions pages the caller's conversions, newest first when
// asked to sort by "created_at" descending, else oldest first; UpdateName, DeleteConversion and both
// downloads act on one of them, NOT_FOUND for an id the caller has none of.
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

  // A conversion of the JSON file as Convert makes it; yields its id.
  std::string addConversion(const std::string& userId, const std::string& sourceFilename,
                            const std::string& source);
  // The spreadsheet the fake makes of a JSON file.
  static std::string spreadsheetOf(const std::string& source);

 private:
  Conversion& _convert(const std::string& userId, const std::string& sourceFilename,
                       const std::string& source);

  std::vector<Conversion> _conversions;  // oldest first, under the state's lock
  int64_t _clock = 1767225600;           // 2026-01-01
};

}  // namespace test
