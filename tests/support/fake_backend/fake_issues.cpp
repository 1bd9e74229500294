/*
 * Plays the issue tracker's service: it keeps issues with their comments in memory, answers users'
 * and administrators' calls, and lets a test stage what a polling client meets. Calls and test
 * methods both work under the state's lock and share _open, _comment and _find, so seeded and
 * requested records come out alike. The messages hold only file names and sizes; the bytes lie in
 * _data, under the file's id or the issue's id plus "/log". One clock dates issues, comments and
 * resolutions, and it has to move before a record's files are stored. answer first checks batch
 * rights, then handles lists, creation and batches, and last the calls that name one issue.
 */
#include "fake_backend/fake_issues.h"

#include <algorithm>

#include "api/pb/common.pb.h"
#include "api/pb/issues.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"

namespace test {
namespace {

const std::string issuesPrefix = "/zenmor.IssuesService/";
using Files = std::vector<std::pair<std::string, std::string>>;

FakeReply issueNotFound() {
  return fakeNotFound("Issue not found", "Обращение не найдено");
}

template <typename Uploads>
Files filesOf(const Uploads& uploads) {
  // Copies names and bytes out of a request's upload list into the pairs that _store takes one by
  // one.
  Files files;
  for (const zenmor::IssueFileUpload& upload : uploads) files.emplace_back(upload.filename(), upload.data());
  return files;
}

FakeReply issueReply(const zenmor::Issue& issue) {
  zenmor::IssueResponse response;
  *response.mutable_issue() = issue;
  return FakeReply::message(response);
}

// --- Who may run the batches: the administrators' list acts on other users' issues. Resolving and
// commenting need root (bit 1) or admin (bit 2) of the fake's role list; reopening and deleting need root.
int64_t aclOf(const FakeModel& model, const FakeCaller& caller) {
  // A caller without an account gets an empty mask, which refuses all of the batches that
  // refuseBatch guards.
  const auto it = model.accounts.find(caller.userId);
  return it == model.accounts.end() ? 0 : it->second.acl;
}

FakeReply batchRefused() {
  return FakeReply::serviceError({.code = 40300,
                                  .http = 403,
                                  .grpc = grpc::StatusCode::PERMISSION_DENIED,
                                  .messageEn = "Access denied",
                                  .messageRu = "Доступ запрещён"});
}

// The refusal of a batch the caller may not run; none when it may.
std::optional<FakeReply> refuseBatch(const std::string& method, const FakeModel& model,
                                     const FakeCaller& caller) {
  // The masks are 2 for root and 4 for admin. An acl of 4 passes the resolve and comment check (4
  // & 6 = 4) but not the delete check (4 & 2 = 0); an acl of 2 passes both.
  constexpr int64_t root = int64_t{1} << 1;
  constexpr int64_t admin = int64_t{1} << 2;
  const int64_t acl = aclOf(model, caller);
  if (method == "ResolveIssuesBatch" || method == "CreateIssueCommentsBatch") {
    if ((acl & (root | admin)) == 0) return batchRefused();
  } else if (method == "DeleteIssueResolutionsBatch" || method == "DeleteIssuesBatch") {
    if ((acl & root) == 0) return batchRefused();
  }
  // Other methods aren't restricted here, including the calls that resolve, reopen or delete a
  // single issue.
  return std::nullopt;
}

}  // namespace

FakeIssues::FakeIssues(FakeServiceState& state) : FakeArea(state) {}
FakeIssues::~FakeIssues() = default;

// Makes the file's message and puts its bytes aside under the new id. It reads the clock without
// moving it, so the caller moves it first and the files carry the same time as the issue, comment
// or resolution they belong to.
zenmor::IssueFile FakeIssues::_store(const std::string& filename, const std::string& data) {
  zenmor::IssueFile file;
  file.set_id(FakeModel::newId());
  file.set_filename(filename);
  file.set_content_type("application/octet-stream");
  file.set_size(static_cast<int64_t>(data.size()));
  file.mutable_created_at()->set_seconds(_clock);
  _data[file.id()] = data;
  return file;
}

// Needs the state's lock. Null means no such issue; otherwise the pointer leads into _issues and
// must not be used once that issue is erased.
zenmor::Issue* FakeIssues::_find(const std::string& id) {
  const auto it = std::find_if(_issues.begin(), _issues.end(),
                               [&](const zenmor::Issue& issue) { return issue.id() == id; });
  return it == _issues.end() ? nullptr : &*it;
}

zenmor::Issue& FakeIssues::_open(const FakeModel& model, const NewIssue& spec) {
  // Comes first because the issue's own time and those of its files are read from the clock below.
  fakeClockAt(_clock, spec.createdAt, 60);
  zenmor::Issue issue;
  issue.set_id(FakeModel::newId());
  issue.set_reporter_id(spec.reporterId);
  issue.set_reporter_email(emailOf(model, spec.reporterId));
  issue.set_workspace_id(spec.workspaceId);
  issue.set_summary(spec.summary);
  issue.set_description(spec.description);
  issue.set_status(spec.status);
  issue.set_log_filename(spec.logFilename);
  issue.set_log_content_type("application/zip");
  issue.set_log_size(static_cast<int64_t>(spec.logData.size()));
  issue.mutable_created_at()->set_seconds(_clock);
  // The suffix keeps the log apart from the attached files, which are keyed by their bare ids in
  // the same map. DownloadIssueLog rebuilds this key.
  _data[issue.id() + "/log"] = spec.logData;
  for (const auto& [filename, data] : spec.files) *issue.add_files() = _store(filename, data);
  // The issue is moved in only when complete; callers read the stored one through the returned
  // reference, under the same lock.
  _issues.push_back(std::move(issue));
  return _issues.back();
}

std::string FakeIssues::_comment(const FakeModel& model, zenmor::Issue& issue, const std::string& authorId,
                                 const std::string& body, const Files& files, int64_t at) {
  // Moves the clock for the comment and its files: to the given time for seeded history, or 60
  // seconds on when the time is 0.
  fakeClockAt(_clock, at, 60);
  zenmor::IssueComment* comment = issue.add_comments();
  comment->set_id(FakeModel::newId());
  comment->set_author_user_id(authorId);
  comment->set_author_email(emailOf(model, authorId));
  // Anyone but the reporter counts as support, whatever their roles. If u1 reported the issue, a
  // comment by u1 is of kind "user" and one by u2 is of kind "admin".
  const bool support = authorId != issue.reporter_id();
  comment->set_author_kind(support ? "admin" : "user");
  comment->set_body(body);
  comment->mutable_created_at()->set_seconds(_clock);
  for (const auto& [filename, data] : files) *comment->add_files() = _store(filename, data);
  // The first answer from support takes up an open issue. Any other status stays, so commenting
  // doesn't bring a resolved or withdrawn issue back.
  if (support && issue.status() == "open") issue.set_status("in_progress");
  return comment->id();
}

std::string FakeIssues::addIssue(const NewIssue& issue) {
  // Takes the lock that _open relies on and copies the id out before letting it go.
  return state.locked([&](FakeModel& model) { return _open(model, issue).id(); });
}

std::string FakeIssues::addComment(const std::string& issueId, const std::string& authorId,
                                   const std::string& body, int64_t at) {
  return state.locked([&](FakeModel& model) {
    zenmor::Issue* issue = _find(issueId);
    // An unknown issue throws into the test, where the same mistake in a service call gets an
    // ordinary refusal as its answer.
    if (!issue) throw std::logic_error("fake issues: no issue " + issueId);
    return _comment(model, *issue, authorId, body, {}, at);
  });
}

std::optional<zenmor::Issue> FakeIssues::issue(const std::string& id) {
  return state.locked([&](FakeModel&) -> std::optional<zenmor::Issue> {
    const zenmor::Issue* issue = _find(id);
    if (!issue) return std::nullopt;
    // A copy, so the test can read it without the lock while calls go on changing the stored
    // issue.
    return *issue;
  });
}

std::optional<FakeReply> FakeIssues::answer(const FakeCall& call, const FakeCaller* caller) {
  // Calls without a caller and calls to other services are left unanswered.
  if (!caller || call.path.rfind(issuesPrefix, 0) != 0) return std::nullopt;
  const std::string method = call.path.substr(issuesPrefix.size());
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    // Each of the ids: `change` on a known issue counts it, an unknown one gets an error text.
    const auto eachIssue = [&](const auto& ids, const auto& change) {
      std::pair<int, std::vector<std::string>> outcome;
      // A repeated id is handled and counted each time: with a known and x unknown, the ids a, x,
      // a give a count of 2 and one error text.
      for (const std::string& id : ids) {
        zenmor::Issue* issue = _find(id);
        if (!issue) {
          outcome.second.push_back("issue " + id + ": not found");
          continue;
        }
        change(*issue);
        ++outcome.first;
      }
      return outcome;
    };
    // Returns the change to make rather than making it, so that the batch and the single call
    // resolve in the same way.
    const auto resolve = [&](const std::string& note, const Files& files) {
      // Note and files are copied into the closure, which therefore doesn't depend on how long the
      // arguments live. The rest is captured by reference and is good only within this call.
      return [&, note, files](zenmor::Issue& issue) {
        // Runs once per issue, so issues resolved in one batch get times 60 seconds apart on the
        // stepped clock.
        fakeClockStep(_clock, 60);
        issue.set_status("resolved");
        issue.set_resolved_by(caller->userId);
        issue.set_resolved_email(emailOf(model, caller->userId));
        issue.mutable_resolved_at()->set_seconds(_clock);
        issue.set_resolution_note(note);
        for (const auto& [filename, data] : files) *issue.add_files() = _store(filename, data);
      };
    };
    // Undoes the fields that resolve sets and returns the issue to "open" from any status. Files
    // added with the resolution stay among the issue's files.
    const auto reopen = [](zenmor::Issue& issue) {
      issue.set_status("open");
      issue.clear_resolved_by();
      issue.clear_resolved_email();
      issue.clear_resolved_at();
      issue.clear_resolution_note();
    };
    // The id must not be a reference into an issue being erased, since it is compared while
    // elements are removed and moved. An id that isn't there removes nothing.
    const auto drop = [&](const std::string& id) {
      std::erase_if(_issues, [&](const zenmor::Issue& issue) { return issue.id() == id; });
    };

    // Comes before any request is read, so a refused batch changes nothing and doesn't reveal
    // which ids exist.
    if (auto refused = refuseBatch(method, model, *caller)) return *refused;

    if (method == "ListIssues" || method == "ListMyIssues") {
      int32_t page = 1;
      int32_t limit = 20;
      std::string status;
      if (method == "ListIssues") {
        const auto& request = call.requestAs<zenmor::ListIssuesRequest>();
        page = request.page(), limit = request.limit(), status = request.status();
      } else {
        const auto& request = call.requestAs<zenmor::ListMyIssuesRequest>();
        page = request.page(), limit = request.limit(), status = request.status();
      }
      // Keeps the offset below from going negative and the page count from dividing by zero.
      page = std::max(1, page);
      limit = std::max(1, limit);
      std::vector<const zenmor::Issue*> matching;
      // Walking from the back puts later additions first, and the stable sort keeps them so among
      // issues opened in the same second.
      for (auto it = _issues.rbegin(); it != _issues.rend(); ++it) {
        // A user's own list drops other reporters' issues before counting, so total and
        // total_pages cover only what that user may page through.
        if (method == "ListMyIssues" && it->reporter_id() != caller->userId) continue;
        if (!status.empty() && it->status() != status) continue;
        matching.push_back(&*it);
      }
      // Newest first by the time they were opened (seeded history may be opened out of its order).
      std::stable_sort(matching.begin(), matching.end(), [](const zenmor::Issue* a, const zenmor::Issue* b) {
        return a->created_at().seconds() > b->created_at().seconds();
      });
      zenmor::IssuesListResponse response;
      // With 45 matches and a limit of 20, page 3 starts at index 40 and gives 5 issues; page 4
      // starts at 60 and comes back empty, still with the totals.
      for (std::size_t i = static_cast<std::size_t>((page - 1) * limit);
           i < matching.size() && response.issues_size() < limit; ++i) {
        *response.add_issues() = *matching[i];
      }
      response.set_total(static_cast<int64_t>(matching.size()));
      response.set_page(page);
      response.set_limit(limit);
      // Division rounded up: 45 matches at 20 a page give (45 + 19) / 20 = 3 pages, and no matches
      // give 0.
      response.set_total_pages(static_cast<int32_t>((matching.size() + static_cast<std::size_t>(limit) - 1) /
                                                    static_cast<std::size_t>(limit)));
      return FakeReply::message(response);
    }
    if (method == "CreateIssue") {
      const auto& request = call.requestAs<zenmor::CreateIssueRequest>();
      // The reporter is the caller, not anything named in the request.
      NewIssue spec{.reporterId = caller->userId,
                    .summary = request.summary(),
                    .description = request.description(),
                    .workspaceId = request.workspace_id(),
                    .logFilename = request.filename(),
                    .logData = request.data(),
                    .files = filesOf(request.files())};
      return issueReply(_open(model, spec));
    }
    if (method == "CreateIssueCommentsBatch") {
      const auto& request = call.requestAs<zenmor::CreateIssueCommentsBatchRequest>();
      // The files are stored anew for each issue, so every comment has its own file ids and
      // deleting one issue doesn't touch another's attachments.
      const auto [count, errors] = eachIssue(request.ids(), [&](zenmor::Issue& issue) {
        _comment(model, issue, caller->userId, request.body(), filesOf(request.files()));
      });
      // The member pointer tells batchReply which counter to fill, as each batch response names
      // its own differently.
      return batchReply(count, errors, &zenmor::CreateIssueCommentsBatchResponse::set_commented);
    }
    if (method == "ResolveIssuesBatch") {
      const auto& request = call.requestAs<zenmor::ResolveIssuesBatchRequest>();
      const auto [count, errors] =
          eachIssue(request.ids(), resolve(request.note(), filesOf(request.files())));
      return batchReply(count, errors, &zenmor::ResolveIssuesBatchResponse::set_resolved);
    }
    if (method == "DeleteIssueResolutionsBatch") {
      const auto [count, errors] =
          eachIssue(call.requestAs<zenmor::DeleteIssueResolutionsBatchRequest>().ids(), reopen);
      return batchReply(count, errors, &zenmor::DeleteIssueResolutionsBatchResponse::set_deleted);
    }
    if (method == "DeleteIssuesBatch") {
      // Ids are copied out first and the issues erased after the loop, so no issue vanishes while
      // eachIssue is working on it and each id outlives the issue it came from.
      std::vector<std::string> gone;
      const auto& ids = call.requestAs<zenmor::DeleteIssuesBatchRequest>().ids();
      const auto [count, errors] = eachIssue(ids, [&](zenmor::Issue& issue) { gone.push_back(issue.id()); });
      for (const std::string& id : gone) drop(id);
      return batchReply(count, errors, &zenmor::DeleteIssuesBatchResponse::set_deleted);
    }

    // The rest names one issue.
    std::string id;
    if (method == "GetIssue" || method == "DeleteIssueResolution" || method == "DeleteIssue" ||
        method == "DownloadIssueLog") {
      // These four methods share one request type, so a single cast serves them all; the other
      // methods need a cast to their own type to reach the id.
      id = call.requestAs<zenmor::GetIssueRequest>().id();
    } else if (method == "CreateIssueComment") {
      id = call.requestAs<zenmor::CreateIssueCommentRequest>().id();
    } else if (method == "PollIssueComments") {
      id = call.requestAs<zenmor::PollIssueCommentsRequest>().id();
    } else if (method == "DeleteIssueComment") {
      id = call.requestAs<zenmor::DeleteIssueCommentRequest>().id();
    } else if (method == "ResolveIssue") {
      id = call.requestAs<zenmor::ResolveIssueRequest>().id();
    } else if (method == "WithdrawIssue") {
      id = call.requestAs<zenmor::WithdrawIssueRequest>().id();
    } else if (method == "DownloadIssueFile") {
      id = call.requestAs<zenmor::DownloadIssueFileRequest>().issue_id();
    } else {
      // An unknown method of this service is left unanswered, before any issue is looked up.
      return std::nullopt;
    }
    // Goes before the lookup, so a scripted rate limit is met even when the issue has been
    // removed, and the gone answer shows only once the limit is used up.
    if (auto scripted = _pollScript(method, id)) return scripted;
    zenmor::Issue* issue = _find(id);
    // Covers every call that names one issue, not just polls, so setGoneAnswer changes the refusal
    // for all of them.
    if (!issue) return _gone();

    if (method == "GetIssue") return issueReply(*issue);
    if (method == "CreateIssueComment") {
      const auto& request = call.requestAs<zenmor::CreateIssueCommentRequest>();
      _comment(model, *issue, caller->userId, request.body(), filesOf(request.files()));
      return issueReply(*issue);
    }
    if (method == "PollIssueComments") {
      // The id of the last comment the client holds; only later ones are sent.
      const std::string& after = call.requestAs<zenmor::PollIssueCommentsRequest>().after();
      const auto& comments = issue->comments();
      const auto held =
          std::find_if(comments.begin(), comments.end(),
                       [&](const zenmor::IssueComment& comment) { return comment.id() == after; });
      zenmor::PollIssueCommentsResponse response;
      // Status and peer state go out with every poll, also when there are no new comments to send.
      response.set_status(issue->status());
      response.set_peer_open(_peerOpen);
      // With comments c1, c2 and c3, an after of c1 gives c2 and c3, and c3 gives none. An id that
      // no comment has, such as that of a deleted one, gives the whole list.
      for (auto it = held == comments.end() ? comments.begin() : std::next(held); it != comments.end(); ++it)
        *response.add_comments() = *it;
      return FakeReply::message(response);
    }
    if (method == "DeleteIssueComment") {
      const std::string& commentId = call.requestAs<zenmor::DeleteIssueCommentRequest>().comment_id();
      auto* comments = issue->mutable_comments();
      const auto it =
          std::find_if(comments->begin(), comments->end(),
                       [&](const zenmor::IssueComment& comment) { return comment.id() == commentId; });
      // The issue exists here, so a missing comment gets its own refusal rather than the
      // configurable gone answer.
      if (it == comments->end()) return fakeNotFound("Comment not found", "Комментарий не найден");
      comments->erase(it);
      return fakeMessageReply("Comment deleted");
    }
    if (method == "ResolveIssue") {
      const auto& request = call.requestAs<zenmor::ResolveIssueRequest>();
      // Builds the change and applies it at once to the one issue, with the same clock step and
      // file handling as in the batch.
      resolve(request.note(), filesOf(request.files()))(*issue);
      return fakeMessageReply("Issue resolved");
    }
    if (method == "DeleteIssueResolution") {
      reopen(*issue);
      return fakeMessageReply("Issue reopened");
    }
    if (method == "WithdrawIssue") {
      // Only the status changes: the resolution fields stay as they are and the clock doesn't
      // move.
      issue->set_status("withdrawn");
      return fakeMessageReply("Issue withdrawn");
    }
    if (method == "DeleteIssue") {
      // From here on issue points at an erased element, so the reply must not read it. The id is a
      // local copy and survives.
      drop(id);
      return fakeMessageReply("Issue deleted");
    }
    if (method == "DownloadIssueLog") {
      zenmor::IssueLogContentResponse response;
      response.set_content_type(issue->log_content_type());
      response.set_filename(issue->log_filename());
      response.set_data(_data[issue->id() + "/log"]);
      return FakeReply::message(response);
    }
    // DownloadIssueFile: a file of the issue or of one of its comments.
    const std::string& fileId = call.requestAs<zenmor::DownloadIssueFileRequest>().file_id();
    // Gathers the issue's own files and those of its comments, so one search covers both and a
    // file id from another issue isn't found.
    std::vector<const zenmor::IssueFile*> files;
    for (const zenmor::IssueFile& file : issue->files()) files.push_back(&file);
    for (const zenmor::IssueComment& comment : issue->comments())
      for (const zenmor::IssueFile& file : comment.files()) files.push_back(&file);
    for (const zenmor::IssueFile* file : files) {
      if (file->id() != fileId) continue;
      zenmor::IssueFileContentResponse response;
      response.set_content_type(file->content_type());
      response.set_filename(file->filename());
      response.set_data(_data[file->id()]);
      return FakeReply::message(response);
    }
    // Reached when the issue exists but none of its files or its comments' files has the id.
    return fakeNotFound("File not found", "Файл не найден");
  });
}

// ---- What the issue card's poll meets ----------------------------------------------------------

void FakeIssues::setPeerOpen(bool open) {
  // Sent as peer_open with every later poll of any issue, until set again.
  state.locked([&](FakeModel&) { _peerOpen = open; });
}

void FakeIssues::setGoneAnswer(GoneAnswer answer) {
  state.locked([&](FakeModel&) { _goneAnswer = answer; });
}

void FakeIssues::rateLimitPolls(const std::string& id, int polls, RateLimit kind) {
  // Holds one script at a time: a second call replaces the issue, the count and the kind of the
  // first.
  state.locked([&](FakeModel&) {
    _rateLimitedIssue = id;
    _rateLimitedPolls = polls;
    _rateLimit = kind;
  });
}

void FakeIssues::removeIssue(const std::string& id) {
  // Makes the issue disappear between two calls of the client, which then get the answer chosen by
  // setGoneAnswer. An unknown id changes nothing.
  state.locked([&](FakeModel&) {
    std::erase_if(_issues, [&](const zenmor::Issue& issue) { return issue.id() == id; });
  });
}

void FakeIssues::removeComment(const std::string& issueId, const std::string& commentId) {
  state.locked([&](FakeModel&) {
    zenmor::Issue* issue = _find(issueId);
    // The issue has to exist, but a comment id that isn't there is passed over silently.
    if (!issue) throw std::logic_error("fake issues: no issue " + issueId);
    auto* comments = issue->mutable_comments();
    comments->erase(
        std::remove_if(comments->begin(), comments->end(),
                       [&](const zenmor::IssueComment& comment) { return comment.id() == commentId; }),
        comments->end());
  });
}

void FakeIssues::resolveIssue(const std::string& id, const std::string& resolverId, const std::string& note,
                              int64_t at) {
  state.locked([&](FakeModel& model) {
    zenmor::Issue* issue = _find(id);
    if (!issue) throw std::logic_error("fake issues: no issue " + id);
    // Accepts a time for seeded history, unlike a resolve through the service, and takes the
    // resolver from the argument instead of from a caller.
    fakeClockAt(_clock, at, 60);
    issue->set_status("resolved");
    issue->set_resolved_by(resolverId);
    issue->set_resolved_email(emailOf(model, resolverId));
    issue->mutable_resolved_at()->set_seconds(_clock);
    issue->set_resolution_note(note);
  });
}

void FakeIssues::setStatus(const std::string& id, const std::string& status) {
  state.locked([&](FakeModel&) {
    zenmor::Issue* issue = _find(id);
    if (!issue) throw std::logic_error("fake issues: no issue " + id);
    // Takes any text and touches nothing else, so setting "resolved" here fills in no resolver,
    // time or note.
    issue->set_status(status);
  });
}

// Under the state's lock.
std::optional<FakeReply> FakeIssues::_pollScript(const std::string& method, const std::string& id) {
  // Only polls of the chosen issue use up the count. With 2 set, its next two polls are refused
  // and the third is answered normally, while other issues and methods aren't affected.
  if (method != "PollIssueComments" || _rateLimitedPolls <= 0 || id != _rateLimitedIssue) return std::nullopt;
  --_rateLimitedPolls;
  // Both kinds carry the gRPC status RESOURCE_EXHAUSTED and differ in the service code and HTTP
  // status, 42900 with 429 against 11000 with 400, so a client has to recognise either form.
  if (_rateLimit == RateLimit::http429) {
    return FakeReply::serviceError({.code = 42900,
                                    .http = 429,
                                    .grpc = grpc::StatusCode::RESOURCE_EXHAUSTED,
                                    .messageEn = "Too many requests",
                                    .messageRu = "Слишком много запросов"});
  }
  return FakeReply::serviceError({.code = 11000,
                                  .http = 400,
                                  .grpc = grpc::StatusCode::RESOURCE_EXHAUSTED,
                                  .messageEn = "Rate limit exceeded",
                                  .messageRu = "Превышен лимит запросов"});
}

FakeReply FakeIssues::_gone() const {
  // The alternative below also says NOT_FOUND, but with a service code of its own and a text that
  // says the issue was deleted.
  if (_goneAnswer == GoneAnswer::notFound) return issueNotFound();
  return FakeReply::serviceError({.code = 30000,
                                  .http = 404,
                                  .grpc = grpc::StatusCode::NOT_FOUND,
                                  .messageEn = "Issue deleted",
                                  .messageRu = "Обращение удалено"});
}

}  // namespace test
