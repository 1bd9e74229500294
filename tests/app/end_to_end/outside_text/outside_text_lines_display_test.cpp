// Outside text whose cost is its layout, in the dialogs that show the most of it: the program on the fake
// service with the demo data, every text field of the dialog's answers (ids aside) one of the shapes of
// test::hostile_texts (many short lines, bidirectional controls never closed) or markdown nested deep,
// and the dialog opened as the user opens it. The interface thread's CPU
// time from the first click to the settled dialog stays within a second (three in the sanitized tree,
// the project's factor for its checks). Each case prints its figure.

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "api/pb/grpc_unary_call.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/end_to_end_support.h"
#include "support/hostile_texts.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

namespace {

using namespace std::chrono_literals;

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

// A click that opens a dialog: on a cell of the page's table (the first row, or the one whose `field`
// reads `rowText`), on the page's first shown widget whose name begins with `field` (`onPage`, with no
// dialog when it only fills the page), or on the widget named `field` of the dialog before.
struct Step {
  QString field;
  QString dialog;
  QString rowText = {};
  bool onPage = false;
};

enum class Opener { memberInWorkspace, member, admin };

struct Case {
  const char* place;
  QString route;
  std::vector<Step> steps;
  // The operations whose answers the dialogs show.
  std::vector<std::string> operations;
  TextShape shape;
};

const Step kOrgEdit{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")};
const Step kIssueCard{QStringLiteral("summary"), QStringLiteral("issueCardDialog"),
                      QStringLiteral("Отчёт по остаткам пустой")};
const std::vector<Step> kSubstitutions = {
    {.field = QStringLiteral("supplyPlanStockRow:"), .dialog = {}, .onPage = true},
    {QStringLiteral("product"), QStringLiteral("supplyPlanSubstitutionsDialog")}};

const std::vector<std::string> kIssueOperations = {"/zenmor.IssuesService/GetIssue",
                                                   "/zenmor.IssuesService/PollIssueComments"};

std::vector<Case> casesOf(Opener opener) {
  switch (opener) {
    case Opener::memberInWorkspace: {
      const QString journal = QStringLiteral("/app/ws/journal");
      const QString plans = QStringLiteral("/app/ws/supply-plans");
      const std::vector<Step> entry = {{QStringLiteral("product_name"), QStringLiteral("journalViewDialog")}};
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
      const std::vector<Step> files = {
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
      const std::vector<Step> branches = {
          kOrgEdit, {QStringLiteral("orgBranchesButton"), QStringLiteral("orgBranchesDialog")}};
      const std::vector<Step> accounts = {
          kOrgEdit, {QStringLiteral("orgBankAccountsButton"), QStringLiteral("orgBankAccountsDialog")}};
      const std::vector<Step> edit = {{QStringLiteral("name"), QStringLiteral("wsAdminEditDialog")}};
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
  }
  return {};
}

QWidget* shownWidgetNamedFrom(QWidget* within, const QString& prefix) {
  for (auto* each : within->findChildren<QWidget*>())
    if (each->objectName().startsWith(prefix) && each->isVisible()) return each;
  return nullptr;
}

class OutsideTextDialogs : public test::ProgramOnFakeTest, public ::testing::WithParamInterface<Opener> {
 protected:
  OutsideTextDialogs() : ProgramOnFakeTest({.locale = QStringLiteral("en-US"), .demo = true}) {}

  void start() {
    switch (GetParam()) {
      case Opener::memberInWorkspace:
        startSignedIn(seed.member);
        test::runTask(WorkspaceSessionService::instance().connect(
            QString::fromStdString(seed.workspaceId), QString::fromStdString(seed.workspaceName)));
        break;
      case Opener::member:
        startSignedIn(seed.member);
        break;
      case Opener::admin:
        startSignedIn(seed.admin);
        break;
    }
  }

  // Every call answered and taken in by the program, the screen's follow-ups run.
  void settle() {
    const auto quiet = [this] {
      for (const test::FakeCall& call : backend.calls())
        if (!call.endedAt) return false;
      return GrpcPendingCall::callsInFlight() == 0;
    };
    test::waitUntil(quiet, 30s);
    test::processEventsFor(200ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::waitUntil(quiet, 30s);
    test::processEventsFor(100ms);
  }

  bool go(const QString& route) {
    Navigator& navigator = NavigationService::navigatorKey();
    navigator.offAllNamed(route);
    const bool opened =
        test::waitUntil([&] { return navigator.currentRoute() == route && navigator.currentPage(); }, 20s);
    settle();
    return opened;
  }

  // Opens the steps' dialogs one from the other; false when one did not open.
  bool open(const std::vector<Step>& steps, std::vector<QPointer<AppModalDialog>>* shown) {
    QWidget* page = NavigationService::navigatorKey().currentPage();
    for (const Step& step : steps) {
      if (step.onPage) {
        QWidget* widget = nullptr;
        if (!page || !test::waitUntil(
                         [&] { return (widget = shownWidgetNamedFrom(page, step.field)) != nullptr; }, 10s)) {
          ADD_FAILURE() << "no " << step.field.toStdString() << " on the page";
          return false;
        }
        test::click(widget);
        if (step.dialog.isEmpty()) {
          settle();
          continue;
        }
      } else if (shown->empty()) {
        GenericTable* table = nullptr;
        if (!test::waitUntil([&] { return (table = test::shownTable(page, true)) != nullptr; }, 10s)) {
          ADD_FAILURE() << "no table to open " << step.dialog.toStdString() << " from";
          return false;
        }
        const int row = step.rowText.isEmpty() ? 0 : test::rowWith(table, step.field, step.rowText);
        if (row < 0) {
          ADD_FAILURE() << "no row to open " << step.dialog.toStdString() << " from";
          return false;
        }
        test::clickTableCell(table, row, step.field);
      } else {
        QWidget* opener = nullptr;
        const QPointer<AppModalDialog> within = shown->back();
        test::waitUntil([&] {
          if (!within) return false;
          for (auto* each : within->findChildren<QWidget*>(step.field))
            if (each->isVisible()) opener = each;
          return opener != nullptr;
        });
        if (!opener) {
          ADD_FAILURE() << "no " << step.field.toStdString() << " to open " << step.dialog.toStdString();
          return false;
        }
        test::click(opener);
      }
      AppModalDialog* dialog = nullptr;
      if (!test::waitUntil([&] { return (dialog = test::shownDialog(window, step.dialog)) != nullptr; },
                           20s)) {
        ADD_FAILURE() << step.dialog.toStdString() << " did not open";
        return false;
      }
      shown->push_back(dialog);
      settle();
    }
    return true;
  }

  void close(std::vector<QPointer<AppModalDialog>>& shown) {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      if (!*it) continue;
      (*it)->reject();
      test::waitUntil([&] { return !*it || !(*it)->isVisible(); });
    }
    shown.clear();
    settle();
  }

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
      if (open(each.steps, &shown)) ms = test::threadCpuMs() - before;
      close(shown);
    }
    for (const std::string& operation : each.operations) backend.clearResponseMutator(operation);
    return ms;
  }
};

TEST_P(OutsideTextDialogs, OpenWithinTheBoundWhateverTheirTexts) {
  start();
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
                           }
                           return std::string("Other");
                         });

}  // namespace
