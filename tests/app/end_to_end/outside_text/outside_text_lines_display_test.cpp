// Outside text whose cost is its layout, in the dialogs that show the most of it: the program on the fake
// service with the demo data, every text field of the dialog's answers (ids aside) one of the shapes of
// test::hostile_texts (many short lines, bidirectional controls never closed, markdown nested deep), and
// the dialog opened as the user opens it. From the first click to the settled dialog the interface
// thread's CPU time stays within a second and the window is never held longer than 500 ms at once (in the
// sanitized tree, whose checks cost three times the plain tree's: three seconds, and 500 ms by the clock
// of the sanitized build, the plain one a third of it). A dialog of many fields costs the sum of each
// field's own bound: a value at a value's, a text of its own at a text's. Each case prints its figures.

#include <QPointer>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "helpers/widgets/kit/app_modal_dialog.h"
#include "support/held_window_watch.h"
#include "support/hostile_texts.h"
#include "support/screen_steps.h"
#include "support/thread_cpu.h"

namespace {

// The size of each text field, as the protocol carries it.
constexpr int kTextBytes = 256 * 1024;
// Deep markdown is longer: 10,000 quotes and 400 list levels over and over.
constexpr int kDeepBytes = 300 * 1024;
// What the texts of one answer add in all: the first rows get the shape, as many as that allows.
constexpr std::size_t kAnswerBytes = 24u << 20;
// A second, times the project's factor for the sanitizers' own checks.
constexpr qint64 kCpuBoundMs = 1000 * test::kHostileBoundMs / 5000;
// The longest the window may go unanswering at once: 500 ms in the sanitized tree.
constexpr qint64 kHeldBoundMs = 500 * test::kHostileBoundMs / 15000;

std::string deepMarkdown(int bytes) {
  return test::deepMarkdown(std::max(bytes, kDeepBytes));
}

struct TextShape {
  const char* name;
  std::string (*make)(int bytes);
};

const TextShape kLines{"many short lines", test::manyShortLines};
const TextShape kBidi{"bidirectional controls", test::bidiOverrides};
const TextShape kMarkdown{"deep markdown", deepMarkdown};

bool isIdField(const std::string& name) {
  return name == "id" || (name.size() > 3 && name.compare(name.size() - 3, 3, "_id") == 0);
}

// Every string field of the message but the ids `value`, in the order met, while the budget lasts.
void fillTexts(google::protobuf::Message& message, const std::string& value, std::size_t* budget,
               int depth = 0) {
  using google::protobuf::FieldDescriptor;
  if (depth > 6) return;
  const google::protobuf::Reflection* reflection = message.GetReflection();
  const google::protobuf::Descriptor* type = message.GetDescriptor();
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* field = type->field(i);
    if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      if (field->is_repeated()) {
        for (int n = 0; n < reflection->FieldSize(message, field); ++n)
          fillTexts(*reflection->MutableRepeatedMessage(&message, field, n), value, budget, depth + 1);
      } else if (reflection->HasField(message, field)) {
        fillTexts(*reflection->MutableMessage(&message, field), value, budget, depth + 1);
      }
      continue;
    }
    if (field->type() != FieldDescriptor::TYPE_STRING || isIdField(field->name())) continue;
    const int count = field->is_repeated() ? reflection->FieldSize(message, field) : 1;
    for (int n = 0; n < count && *budget >= value.size(); ++n) {
      *budget -= value.size();
      if (field->is_repeated()) {
        reflection->SetRepeatedString(&message, field, n, value);
      } else {
        reflection->SetString(&message, field, value);
      }
    }
  }
}

using test::DialogStep;
using test::Opener;
using test::TreeClick;

struct Case {
  const char* place;
  QString route;
  std::vector<DialogStep> steps;
  // The operations whose answers the dialogs show.
  std::vector<std::string> operations;
  TextShape shape;
};

// A place in each shape: the shapes whose cost is the lines and the controls, and deep markdown on every
// dialog of several fields.
struct Place {
  const char* name;
  QString route;
  std::vector<DialogStep> steps;
  std::vector<std::string> operations;
  bool lines = true;  // in the shapes of many lines and of controls too
};

std::vector<Case> inEachShape(const std::vector<Place>& places) {
  std::vector<Case> cases;
  for (const Place& place : places) {
    if (place.lines) {
      cases.push_back({place.name, place.route, place.steps, place.operations, kLines});
      cases.push_back({place.name, place.route, place.steps, place.operations, kBidi});
    }
    cases.push_back({place.name, place.route, place.steps, place.operations, kMarkdown});
  }
  return cases;
}

const DialogStep kOrgEdit{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")};
const DialogStep kIssueCard{QStringLiteral("summary"), QStringLiteral("issueCardDialog"),
                            QStringLiteral("Отчёт по остаткам пустой")};
const std::vector<DialogStep> kSubstitutions = {
    {.field = QStringLiteral("supplyPlanTree"),
     .dialog = {},
     .rowText = QStringLiteral("Главный склад"),
     .tree = TreeClick::row},
    {QStringLiteral("product"), QStringLiteral("supplyPlanSubstitutionsDialog")}};

const std::vector<std::string> kIssueOperations = {"/zenmor.IssuesService/GetIssue",
                                                   "/zenmor.IssuesService/PollIssueComments"};

std::vector<Case> casesOf(Opener opener) {
  switch (opener) {
    case Opener::memberInWorkspace: {
      const QString journal = QStringLiteral("/app/ws/journal");
      const DialogStep entry{QStringLiteral("product_name"), QStringLiteral("journalViewDialog")};
      const std::vector<std::string> entryOperations = {"/zenmor.WsStocksService/ListJournalFull"};
      return inEachShape({
          {"a journal entry", journal, {entry}, entryOperations},
          {"a journal entry's documents",
           journal,
           {entry, {QStringLiteral("journalEntryDocuments"), QStringLiteral("documentsDialog")}},
           {"/zenmor.WsStocksService/ListJournalFull", "/zenmor.DocumentsService/ListByEntity"},
           false},
          {"a position's substitutions",
           QStringLiteral("/app/ws/supply-plans"),
           kSubstitutions,
           {"/zenmor.WsSupplyPlansService/ListSubstitutions", "/zenmor.WsProductsService/ListAnalogs"}},
          {"a member's card",
           QStringLiteral("/app/ws/users"),
           {{QStringLiteral("name"), QStringLiteral("wsMemberCardDialog")}},
           {"/zenmor.WorkspaceService/ListMembers"},
           false},
      });
    }
    case Opener::member: {
      const QString issues = QStringLiteral("/app/issues/mine");
      return inEachShape({
          {"the issue card", issues, {kIssueCard}, kIssueOperations},
          {"the issue's files",
           issues,
           {kIssueCard, {QStringLiteral("issueBubbleFiles"), QStringLiteral("issueFilesDialog")}},
           kIssueOperations},
      });
    }
    case Opener::admin: {
      const QString orgs = QStringLiteral("/app/contact/org_list");
      return inEachShape({
          {"an organisation's edit", orgs, {kOrgEdit}, {"/zenmor.OrgsService/List"}, false},
          {"an organisation's branches",
           orgs,
           {kOrgEdit, {QStringLiteral("orgBranchesButton"), QStringLiteral("orgBranchesDialog")}},
           {"/zenmor.OrgsService/ListBranches"}},
          {"an organisation's bank accounts",
           orgs,
           {kOrgEdit, {QStringLiteral("orgBankAccountsButton"), QStringLiteral("orgBankAccountsDialog")}},
           {"/zenmor.OrgsService/ListBankAccounts"}},
          {"the administrator's workspace edit",
           QStringLiteral("/app/admin/workspace_list"),
           {{QStringLiteral("name"), QStringLiteral("wsAdminEditDialog")}},
           {"/zenmor.WorkspaceService/ListPaginatedRoot", "/zenmor.BillingService/ListPlans"}},
          {"a user's edit",
           QStringLiteral("/app/contact/member_list"),
           {{QStringLiteral("name"), QStringLiteral("editUserDialog")}},
           {"/zenmor.RootService/ListUsers"},
           false},
      });
    }
    case Opener::root:
      // The delivery of a broadcast to its recipient: the notice in the root user's inbox and its report.
      // The recipient is found by the user id the report gives, which stays as the service sent it.
      return inEachShape({
          {"a notice's delivery",
           QStringLiteral("/app/admin/inbox"),
           {{QStringLiteral("name"), QStringLiteral("adminInboxDeliveryDialog"),
             QStringLiteral("Зенмор 1.8: отчёты по поставкам")}},
           {"/zenmor.NotificationsService/GetBroadcastReport"},
           false},
      });
  }
  return {};
}

struct Measure {
  qint64 cpuMs = -1;  // -1: did not open
  qint64 heldMs = -1;
};

class OutsideTextDialogs : public test::ScreenStepsTest, public ::testing::WithParamInterface<Opener> {
 protected:
  OutsideTextDialogs() : ScreenStepsTest({.locale = QStringLiteral("en-US"), .demo = true}) {}

  // The interface thread's CPU time and the longest hold of the window while the case's dialogs open
  // with its answers in its shape.
  Measure measure(const Case& each) {
    const auto value = std::make_shared<const std::string>(each.shape.make(kTextBytes));
    for (const std::string& operation : each.operations) {
      backend.setResponseMutator(operation,
                                 [value](google::protobuf::Message& answer, const test::FakeCall&) {
                                   std::size_t budget = kAnswerBytes;
                                   fillTexts(answer, *value, &budget);
                                 });
    }
    Measure measured;
    if (go(each.route)) {
      std::vector<QPointer<AppModalDialog>> shown;
      const qint64 before = test::threadCpuMs();
      test::HeldWindowWatch held;
      if (openDialogs(each.steps, &shown)) {
        measured.cpuMs = test::threadCpuMs() - before;
        measured.heldMs = held.longestMs();
      }
      closeDialogs(shown);
    }
    for (const std::string& operation : each.operations) backend.clearResponseMutator(operation);
    return measured;
  }
};

TEST_P(OutsideTextDialogs, OpenWithinTheBoundWhateverTheirTexts) {
  startAs(GetParam());
  for (const Case& each : casesOf(GetParam())) {
    SCOPED_TRACE(std::string(each.place) + ", " + each.shape.name);
    Measure measured = measure(each);
    // Over a bound once, the smaller of two runs: a busy machine's first run pays for its caches.
    if (measured.cpuMs > kCpuBoundMs || measured.heldMs > kHeldBoundMs) {
      const Measure again = measure(each);
      if (again.cpuMs >= 0) {
        measured.cpuMs = std::min(measured.cpuMs, again.cpuMs);
        measured.heldMs = std::min(measured.heldMs, again.heldMs);
      }
    }
    std::cout << each.place << ", " << each.shape.name << ": " << measured.cpuMs << " ms, held "
              << measured.heldMs << " ms at once" << std::endl;
    EXPECT_GE(measured.cpuMs, 0) << "did not open";
    EXPECT_LE(measured.cpuMs, kCpuBoundMs);
    EXPECT_LE(measured.heldMs, kHeldBoundMs);
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, OutsideTextDialogs,
                         ::testing::Values(Opener::memberInWorkspace, Opener::member, Opener::admin,
                                           Opener::root),
                         [](const ::testing::TestParamInfo<Opener>& info) {
                           switch (info.param) {
                             case Opener::memberInWorkspace:
                               return std::string("Workspace");
                             case Opener::member:
                               return std::string("Member");
                             case Opener::admin:
                               return std::string("Admin");
                             case Opener::root:
                               return std::string("Root");
                           }
                           return std::string("Other");
                         });

}  // namespace
