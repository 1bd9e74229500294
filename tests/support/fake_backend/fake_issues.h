#pragma once

#include "fake_backend/fake_area.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zenmor {
class Issue;
class IssueFile;
}  // namespace zenmor

namespace test {

// IssuesService: support issues with their files, log archives and comment threads. CreateIssue keeps
// the log archive and the attachments (bytes and all, in order) and opens the issue for the caller; the
// lists page the issues newest first, filtered by status (ListMyIssues the caller's own), with totals;
// comments are the reporter's ("user") or the support side's ("admin", which moves an open issue to
// "in_progress"); PollIssueComments answers the comments after the one named (all of them after the
// issue's own id); resolving, reopening, withdrawing and deleting change the status or drop the issue;
// the batches count the issues handled and give one error text per unknown id; DownloadIssueFile and
// DownloadIssueLog give the stored bytes back. An unknown issue or file is answered NOT_FOUND.
class FakeIssues : public FakeArea {
 public:
  explicit FakeIssues(FakeServiceState& state);
  ~FakeIssues() override;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  struct NewIssue {
    std::string reporterId{};
    std::string summary{};
    std::string description{};
    std::string status = "open";
    std::string workspaceId{};
    std::string logFilename = "zenmor-logs.zip";
    std::string logData = "PK\x03\x04 support log";
    // Attached files: name and bytes.
    std::vector<std::pair<std::string, std::string>> files{};
    int64_t createdAt = 0;  // seconds since the epoch; 0: the area's next moment
  };

  // An issue as CreateIssue makes it, with the given status; yields its id.
  std::string addIssue(const NewIssue& issue);
  // A comment on the issue by the user ("admin" when the user is not the reporter), made at `at` (0: the
  // area's next moment); yields its id.
  std::string addComment(const std::string& issueId, const std::string& authorId, const std::string& body,
                         int64_t at = 0);
  // The issue as the service would send it; none when there is no such issue.
  std::optional<zenmor::Issue> issue(const std::string& id);

  // ---- What the issue card's poll meets: presence, rate limiting, changes made elsewhere ----------

  // Whether PollIssueComments reports the other side as having the issue open (false until set).
  void setPeerOpen(bool open);
  // How a call naming an issue that does not exist is answered: NOT_FOUND (gRPC 5, HTTP 404, the
  // default), or the service's code 30000 for a deleted issue.
  enum class GoneAnswer { notFound, deletedCode };
  void setGoneAnswer(GoneAnswer answer);
  // The next `polls` PollIssueComments calls for the issue `id` answer rate limiting: HTTP 429, or code
  // 11000. A poll of another issue (a card of an earlier test still on its way) is answered as usual.
  enum class RateLimit { http429, code11000 };
  void rateLimitPolls(const std::string& id, int polls, RateLimit kind);
  // Changes made by another client: the issue deleted, a comment deleted, the issue resolved by
  // `resolverId` with a note, or given another status.
  void removeIssue(const std::string& id);
  void removeComment(const std::string& issueId, const std::string& commentId);
  void resolveIssue(const std::string& id, const std::string& resolverId, const std::string& note,
                    int64_t at = 0);
  void setStatus(const std::string& id, const std::string& status);

 private:
  std::optional<FakeReply> _pollScript(const std::string& method, const std::string& id);
  FakeReply _gone() const;

  bool _peerOpen = false;
  GoneAnswer _goneAnswer = GoneAnswer::notFound;
  int _rateLimitedPolls = 0;
  std::string _rateLimitedIssue;
  RateLimit _rateLimit = RateLimit::http429;

  zenmor::Issue& _open(const FakeModel& model, const NewIssue& issue);
  std::string _comment(const FakeModel& model, zenmor::Issue& issue, const std::string& authorId,
                       const std::string& body, const std::vector<std::pair<std::string, std::string>>& files,
                       int64_t at = 0);
  zenmor::Issue* _find(const std::string& id);
  // A file kept with its bytes, created now.
  zenmor::IssueFile _store(const std::string& filename, const std::string& data);

  std::map<std::string, std::string> _data;  // file id (and "<issue id>/log") → bytes
  std::vector<zenmor::Issue> _issues;        // oldest first, under the state's lock
  int64_t _clock = 1767225600;               // 2026-01-01
};

}  // namespace test
