// Outside text whose cost is its layout, in the dialogs that show the most of it: the program on the fake
// service with the demo data, every text field of the dialog's answers (ids aside) one of the shapes of
// test::hostile_texts (many short lines, bidirectional controls never closed) or markdown nested deep,
// and the dialog opened as the user opens it. The interface thread's CPU
// time from the first click to the settled dialog stays within a second (three in the sanitized tree,
// the project's factor for its checks). Each case prints its figure.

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
#include "support/hostile_texts.h"
#include "support/screen_steps.h"
#include "support/thread_cpu.h"

namespace {

// The size of each text field, as the protocol carries it.
constexpr int kTextBytes = 256 * 1024;
// What the texts of one answer add in all: the first rows get the shape, as many as that allows.
constexpr std::size_t kAnswerBytes = 8u << 20;
// A second, times the project's factor for the sanitizers' own checks.
constexpr qint64 kCpuBoundMs = 1000 * test::kHostileBoundMs / 5000;

// Quotes and lists opened inside each other until `bytes`, then a word.
std::string deepMarkdown(int bytes) {
  std::string text;
  text.reserve(std::size_t(bytes) + 1);
  while (int(text.size()) + 5 <= bytes) text += "> - >";
  return text + "x";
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
      const QString plans = QStringLiteral("/app/ws/supply-plans");
      const std::vector<DialogStep> entry = {
          {QStringLiteral("product_name"), QStringLiteral("journalViewDialog")}};
      const std::vector<std::string> entryOperations = {"/zenmor.WsStocksService/ListJournalFull"};
      const std::vector<std::string> substitutionOperations = {
          "/zenmor.WsSupplyPlansService/ListSubstitutions", "/zenmor.WsProductsService/ListAnalogs"};
      return {
          {"a journal entry", journal, entry, entryOperations, kLines},
          {"a journal entry", journal, entry, entryOperations, kBidi},
          {"a position's substitutions", plans, kSubstitutions, substitutionOperations, kLines},
          {"a position's substitutions", plans, kSubstitutions, substitutionOperations, kBidi},
          {"a position's substitutions", plans, kSubstitutions, substitutionOperations, kMarkdown},
      };
    }
    case Opener::member: {
      const QString issues = QStringLiteral("/app/issues/mine");
      const std::vector<DialogStep> files = {
          kIssueCard, {QStringLiteral("issueBubbleFiles"), QStringLiteral("issueFilesDialog")}};
      return {
          {"the issue card", issues, {kIssueCard}, kIssueOperations, kLines},
          {"the issue card", issues, {kIssueCard}, kIssueOperations, kBidi},
          {"the issue's files", issues, files, kIssueOperations, kLines},
          {"the issue's files", issues, files, kIssueOperations, kBidi},
      };
    }
    case Opener::admin: {
      const QString orgs = QStringLiteral("/app/contact/org_list");
      const QString workspaces = QStringLiteral("/app/admin/workspace_list");
      const std::vector<DialogStep> branches = {
          kOrgEdit, {QStringLiteral("orgBranchesButton"), QStringLiteral("orgBranchesDialog")}};
      const std::vector<DialogStep> accounts = {
          kOrgEdit, {QStringLiteral("orgBankAccountsButton"), QStringLiteral("orgBankAccountsDialog")}};
      const std::vector<DialogStep> edit = {{QStringLiteral("name"), QStringLiteral("wsAdminEditDialog")}};
      const std::vector<std::string> branchOperations = {"/zenmor.OrgsService/ListBranches"};
      const std::vector<std::string> accountOperations = {"/zenmor.OrgsService/ListBankAccounts"};
      const std::vector<std::string> editOperations = {"/zenmor.WorkspaceService/ListPaginatedRoot",
                                                       "/zenmor.BillingService/ListPlans"};
      return {
          {"an organisation's branches", orgs, branches, branchOperations, kLines},
          {"an organisation's branches", orgs, branches, branchOperations, kBidi},
          {"an organisation's bank accounts", orgs, accounts, accountOperations, kLines},
          {"an organisation's bank accounts", orgs, accounts, accountOperations, kBidi},
          {"the administrator's workspace edit", workspaces, edit, editOperations, kLines},
          {"the administrator's workspace edit", workspaces, edit, editOperations, kBidi},
      };
    }
    case Opener::root:
      break;
  }
  return {};
}

class OutsideTextDialogs : public test::ScreenStepsTest, public ::testing::WithParamInterface<Opener> {
 protected:
  OutsideTextDialogs() : ScreenStepsTest({.locale = QStringLiteral("en-US"), .demo = true}) {}

  // The interface thread's CPU time of opening the case's dialogs with its answers in its shape.
  qint64 measure(const Case& each) {
    const auto value = std::make_shared<const std::string>(each.shape.make(kTextBytes));
    for (const std::string& operation : each.operations) {
      backend.setResponseMutator(operation,
                                 [value](google::protobuf::Message& answer, const test::FakeCall&) {
                                   std::size_t budget = kAnswerBytes;
                                   fillTexts(answer, *value, &budget);
                                 });
    }
    qint64 ms = -1;
    if (go(each.route)) {
      std::vector<QPointer<AppModalDialog>> shown;
      const qint64 before = test::threadCpuMs();
      if (openDialogs(each.steps, &shown)) ms = test::threadCpuMs() - before;
      closeDialogs(shown);
    }
    for (const std::string& operation : each.operations) backend.clearResponseMutator(operation);
    return ms;
  }
};

TEST_P(OutsideTextDialogs, OpenWithinTheBoundWhateverTheirTexts) {
  startAs(GetParam());
  for (const Case& each : casesOf(GetParam())) {
    SCOPED_TRACE(std::string(each.place) + ", " + each.shape.name);
    qint64 ms = measure(each);
    // Over the bound once, the smaller of two runs: a busy machine's first run pays for its caches.
    if (ms > kCpuBoundMs) {
      const qint64 again = measure(each);
      if (again >= 0) ms = std::min(ms, again);
    }
    std::cout << each.place << ", " << each.shape.name << ": " << ms << " ms" << std::endl;
    EXPECT_GE(ms, 0) << "did not open";
    EXPECT_LE(ms, kCpuBoundMs);
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, OutsideTextDialogs,
                         ::testing::Values(Opener::memberInWorkspace, Opener::member, Opener::admin),
                         [](const ::testing::TestParamInfo<Opener>& info) {
                           switch (info.param) {
                             case Opener::memberInWorkspace:
                               return std::string("Workspace");
                             case Opener::member:
                               return std::string("Member");
                             case Opener::admin:
                               return std::string("Admin");
                             case Opener::root:
                               break;
                           }
                           return std::string("Other");
                         });

}  // namespace
