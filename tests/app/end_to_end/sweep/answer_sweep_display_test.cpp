// The sweep of every answer that reaches the screen: the program on the fake service with the demo data,
// each operation of the table answered in hostile shapes made from its own answer by protobuf reflection
// (test::makeHostile: texts of a long line, open markup, many short lines, bidirectional controls and
// combining marks, key-like words; numbers and times at their limits; every list 20,000 rows where a page
// of twenty was asked; pages that never end; every picture a progressive JPEG of a thousand scans or a GIF
// whose screen dwarfs its frame) and, appended to it in their wire form, millions of the smallest rows
// every list can hold within the receive limit (test::tinyRows), and its route, or the dialogs over the route
// that show it, opened as the user opens them. A write whose answer is shown is made as the user makes it (a
// text typed, rows checked, a file picked, the action confirmed, a payment paid on the page a stand-in for
// the browser opens), its row the last of its account's when it changes demo data that a row after it would
// open. Documents and pictures from outside have rows of their own: a document's preview of each kind it
// reads (an archive of thousands of entries, a page that draws for seconds, a text of the shapes that cost
// its view most), from a journal entry's documents and from an issue's files, and a picture the user picks as
// an avatar. For each operation and shape:
//   - the interface thread's CPU time while the screen opens and settles is within a second (the
//     sanitized tree: three, the project's factor for its checks), and so is the longest the window goes
//     without answering, by the wall clock (work that waits, for a lock or a decoder, costs no CPU);
//     both again while the place closes (its dialogs closed, its route left); the smaller of two runs
//     when the first is over;
//   - the screen asks for the operation a bounded number of times while it is shown, and never after
//     it has been left (its dialogs closed first);
//   - the heap grows by no more than kHeapBound while the screen shows the answer;
//   - every dialog of the row opens (a hostile answer that no longer offers it fails the row);
//   - no shown widget holds more text than the bounded place gives (test::shownTextBreaches: a text of
//     its own's characters and lines, the bidirectional controls and combining marks a text may carry),
//     read once the place has opened; a row that fails names the widget, its parents and the bound.
// A failure names the operation, the shape and the fields the answer carried; the long form tries them
// one at a time and names those that cost the time. A new operation joins the sweep by its row in
// sweepRows(); an operation of the protocol without a row has its reason in operationsWithoutRows(), and
// a test fails for one that has neither. A known failure is marked in its row with the work it waits for
// (`waitsFor`, or `shownTextWaitsFor` for the shown texts alone): the row still runs and reports its
// figures, says when it passes, and fails nothing.
//
// In the test command the sweep runs its short form: every shape, in two answers (shapesOf()), each row
// given both, one after the other, at sizes that still pass every bound the program has. The long form,
// each shape on its own at full size on every row, runs by hand:
//   ZENMOR_SWEEP=long build-test/bin/test_app_end_to_end_sweep_display
// (through tests/support/with_virtual_display.sh, as CTest runs it). ZENMOR_SWEEP=discover prints, for
// each route and dialog of the table, the operations it calls: where a new row's route and operation
// come from. ZENMOR_SWEEP_ONLY=<text> runs the rows whose operation or place contains the text,
// ZENMOR_SWEEP_SHAPE=<name> the one shape of that name (markup, say; texts or rows in the short form).

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "api/pb/documents.pb.h"
#include "api/pb/grpc_unary_call.h"
#include "api/pb/schema_files.h"
#include "api/pb/workspaces.pb.h"
#include "api/pb/ws_products.pb.h"
#include "controller/apps/workspace/ws_reports_controller.h"
#include "demo_seed/demo_seed.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/services/url_service.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/archive_fixtures.h"
#include "support/display_test_support.h"
#include "support/end_to_end_support.h"
#include "support/fake_backend/fake_billing.h"
#include "support/fake_backend/fake_notifications.h"
#include "support/fake_backend/fake_service_state.h"
#include "support/file_dialogs_double.h"
#include "support/heap_in_use.h"
#include "support/held_window_watch.h"
#include "support/hostile_answers.h"
#include "support/hostile_pictures.h"
#include "support/pdf_fixtures.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/screen_steps.h"
#include "support/shown_text_net.h"
#include "support/table_clicks.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

namespace {

using namespace std::chrono_literals;

using test::DialogStep;
using test::Opener;
using test::openerName;
using test::shownWidget;
using test::shownWidgetNamedFrom;
using test::TreeClick;

struct SweepRow {
  std::string operation;  // the method's full path
  Opener opener;
  QString route;  // the place that shows its answer, or opens the dialogs that show it
  // The shell asks for it on its own timer, whatever the screen (the bell's count and inbox): the check
  // of requests after leaving does not apply.
  bool polled = false;
  // A known failure: the work that removes it. The row still runs and reports its figures, and says
  // when it passes (once it passes in both forms, the mark is to be dropped); it does not fail the
  // sweep.
  const char* waitsFor = nullptr;
  // The same for the long form only (its full sizes); the short form checks the row as any other.
  const char* longFormWaitsFor = nullptr;
  // The list that names the pictures of the operation: its pictures' ids are new for each run, as after
  // a change of every picture, so that the screen asks for them again (it keeps those it has loaded).
  std::string pictureList = {};
  // The widgets of the route's page clicked before the route is opened for the measure (filters, kept
  // between visits, that would hide a row of the hostile answer), and again after it.
  QStringList pageClicks = {};
  // The dialogs that show the answer, opened one from the other over the route's page. The
  // interface thread's time is the dialogs' (the route's own is its row's); the requests and the heap
  // count from the route's opening, the requests after leaving once the dialogs are closed and the
  // route left.
  std::vector<DialogStep> dialogs = {};
  // The fields the texts and pictures go into, when not all of them: the answer's budget is spent on
  // those the dialog shows rather than on the rows before the one it opens from, and the fields that
  // tell which dialog a row opens stay as the service sent them.
  std::set<std::string> contentFields = {};
  // The name and type an entity's documents and an issue's files give every document and file, when not
  // the service's own: the preview shows the operation's bytes as the kind of file they tell (a picture
  // where the demo has a PDF, an archive where it has a picture).
  std::pair<std::string, std::string> documentsAs = {};
  // The file the open dialogs pick while the row runs (its name and bytes), when its screen asks one.
  std::pair<QString, QByteArray> picked = {};
  // The open dialogs pick the shape's picture instead (the GIF whose screen dwarfs its image where the
  // shape gives answers that one, else the progressive JPEG of many scans over a photo's pixels): the
  // row of a picture the user picks.
  bool picksPicture = false;
  // The bytes every bytes field of the answer carries once the shape is made (the document a preview
  // shows, of the kind `documentsAs` names it), when not the shape's own.
  std::function<QByteArray()> document = {};
  // Another operation whose answer, as the service sent it, is changed so that the screen comes to ask
  // for the row's operation (analogs that name no model), outside the hostile shapes.
  std::string givenOperation = {};
  std::function<void(google::protobuf::Message&, const test::FakeCall&)> given = {};
  // The requests of the operation the screen makes for its own reasons while it opens, when more than
  // kCallBound (one for each organisation its rows name).
  int callBound = 0;
  // A report's stocks picked without the picker: the first stock of the tree, as the service has it, for
  // each stock the report asks (the picker itself has its row).
  bool pickFirstStocks = false;
  // The payment's page the screen opens in the browser: a stand-in for the browser opens it, and the payer
  // pays there, so that the payment's checks find it paid.
  bool paysInBrowser = false;
  // The demo data a write uses up, made again before each of its runs (a notice to mark read, a template
  // to delete): every shape's run finds what the first found.
  std::function<void(test::FakeServiceState&, const test::DemoSeed&)> prepare = {};
  // A known failure of the shown text's net alone (a widget of the row holds more than the bounded place
  // gives): the work that removes it. The row's other checks stand.
  const char* shownTextWaitsFor = nullptr;
};

// The steps of a row's run: a text typed with "%1" in it gets the run's number there, so that a write
// made again in another shape's run (a new name, a new user's e-mail) is a change again.
std::vector<DialogStep> stepsOfRun(std::vector<DialogStep> steps, int run) {
  for (DialogStep& step : steps) step.typed.replace(QStringLiteral("%1"), QString::number(run));
  return steps;
}

// The stock pickers of the reports, each picking the first top-level stock.
class FirstStockPickers : public ReportStockPickers {
 public:
  QCoro::Task<std::optional<ReportPickedStock>> pickOne(QWidget*, ReportStockLoaders loaders, QString,
                                                        bool) override {
    auto loading = loaders.topLevel();
    const QList<Stock> stocks = co_await std::move(loading);
    if (stocks.isEmpty()) co_return std::nullopt;
    co_return ReportPickedStock{stocks.front().name, stocks.front()};
  }
  QCoro::Task<std::optional<QList<ReportPickedStock>>> pickMany(QWidget* context, ReportStockLoaders loaders,
                                                                QString title) override {
    auto picking = pickOne(context, std::move(loaders), std::move(title), false);
    const std::optional<ReportPickedStock> first = co_await std::move(picking);
    if (!first) co_return std::nullopt;
    co_return QList<ReportPickedStock>{*first};
  }
};

// The list of an entity's documents, the preview's names and types.
const std::string kDocumentsList = "/zenmor.DocumentsService/ListByEntity";

// The demo member's issue with a thread and a file, opened from the member's list.
const DialogStep kReportIssueCard = {QStringLiteral("summary"), QStringLiteral("issueCardDialog"),
                                     QStringLiteral("Отчёт по остаткам пустой")};

// A supply plan's position, opened from the positions of the first stock of the tree.
const std::vector<DialogStep> kPositionSubstitutions = {
    {.field = QStringLiteral("supplyPlanTree"),
     .dialog = {},
     .rowText = QStringLiteral("Главный склад"),
     .tree = TreeClick::row},
    {QStringLiteral("product"), QStringLiteral("supplyPlanSubstitutionsDialog")}};

// The broadcasts' filter that lists every status: one of the service's own is listed only then (the
// pending ones are, first).
const QStringList kEveryBroadcastStatus = {QStringLiteral("broadcastStatusChip_sent"),
                                           QStringLiteral("broadcastStatusChip_canceled")};

// The view of the sent reminder, opened from the broadcasts listed with every status.
const DialogStep kSentReminderView = {QStringLiteral("title"), QStringLiteral("broadcastViewDialog"),
                                      QStringLiteral("Stock-taking reminder")};

// The profile, opened from the account menu.
const DialogStep kProfile = {.field = QStringLiteral("account_profile_label"),
                             .dialog = QStringLiteral("profileDialog"),
                             .menu = QStringLiteral("accountButton")};

enum class Form { shortForm, longForm, discover };

Form sweepForm() {
  const QString form = qEnvironmentVariable("ZENMOR_SWEEP");
  if (form == QStringLiteral("long")) return Form::longForm;
  if (form == QStringLiteral("discover")) return Form::discover;
  return Form::shortForm;
}

// The documents of outside data the preview reads, one of each kind, each made once: an archive of
// empty files in folders of a hundred (10,000 in the short form, where a widget an entry held the
// interface thread for many seconds; in the long form the most its reader lists, 49,999, some 235 KB);
// a page of two million path operators (some 90 KB, minutes to draw); a text of short lines, open
// bidirectional controls, letters of fifty marks and long lines ending in clusters of 9,999 marks
// (2 MiB).
struct HostileDocument {
  const char* name;
  const char* type;
  QByteArray (*bytes)();
};

const HostileDocument kHostileArchive = {"logs.tar.gz", "application/gzip", [] {
                                           static const QByteArray archive = test::manyEmptyFilesArchive(
                                               sweepForm() == Form::longForm ? 49999 : 10000);
                                           return archive;
                                         }};
const HostileDocument kHostilePdf = {"drawing.pdf", "application/pdf", [] {
                                       static const QByteArray pdf = test::manyPathOperatorsPdf();
                                       return pdf;
                                     }};
const HostileDocument kHostileText = {"notes.txt", "text/plain", [] {
                                        static const QByteArray text =
                                            QByteArray::fromStdString(test::hostileTextDocument(2 << 20));
                                        return text;
                                      }};

// The answer that names an issue's files, as kDocumentsList names an entity's documents.
const std::string kIssueAnswer = "/zenmor.IssuesService/GetIssue";

// Every file of an issue (its own and its comments'), named as the document.
void nameIssueFiles(google::protobuf::Message& message, const std::pair<std::string, std::string>& as) {
  const google::protobuf::Reflection* reflection = message.GetReflection();
  if (message.GetDescriptor()->full_name() == "zenmor.IssueFile") {
    const google::protobuf::Descriptor* type = message.GetDescriptor();
    reflection->SetString(&message, type->FindFieldByName("filename"), as.first);
    reflection->SetString(&message, type->FindFieldByName("content_type"), as.second);
    return;
  }
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  reflection->ListFields(message, &fields);
  for (const google::protobuf::FieldDescriptor* field : fields) {
    if (field->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (!field->is_repeated()) {
      nameIssueFiles(*reflection->MutableMessage(&message, field), as);
      continue;
    }
    for (int i = 0; i < reflection->FieldSize(message, field); ++i)
      nameIssueFiles(*reflection->MutableRepeatedMessage(&message, field, i), as);
  }
}

// Every bytes field of the message, at any depth, the bytes given.
void setBytesFields(google::protobuf::Message& message, const std::string& bytes) {
  const google::protobuf::Reflection* reflection = message.GetReflection();
  const google::protobuf::Descriptor* type = message.GetDescriptor();
  for (int i = 0; i < type->field_count(); ++i) {
    const google::protobuf::FieldDescriptor* field = type->field(i);
    if (field->is_repeated()) continue;
    if (field->type() == google::protobuf::FieldDescriptor::TYPE_BYTES) {
      reflection->SetString(&message, field, bytes);
    } else if (field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE &&
               reflection->HasField(message, field)) {
      setBytesFields(*reflection->MutableMessage(&message, field), bytes);
    }
  }
}

// The documents of the hall's refill, opened from its entry in the journal, then the steps from them.
std::vector<DialogStep> hallRefillDocuments(std::vector<DialogStep> then) {
  std::vector<DialogStep> steps = {
      {QStringLiteral("note"), QStringLiteral("journalViewDialog"), QStringLiteral("Пополнение зала")},
      {QStringLiteral("journalEntryDocuments"), QStringLiteral("documentsDialog")}};
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}

// The preview of a document of outside data, opened from the documents of the hall's refill or from the
// files of the member's issue (each listed under the document's name and type), as the user opens it.
SweepRow entryDocumentPreview(const HostileDocument& document, const char* waitsFor) {
  return {.operation = "/zenmor.DocumentsService/Download",
          .opener = Opener::memberInWorkspace,
          .route = QStringLiteral("/app/ws/journal"),
          .waitsFor = waitsFor,
          .dialogs = hallRefillDocuments(
              {{QStringLiteral("documentPreview"), QStringLiteral("documentPreviewDialog")}}),
          .documentsAs = {document.name, document.type},
          .document = document.bytes};
}

SweepRow issueFilePreview(const HostileDocument& document, const char* waitsFor) {
  return {.operation = "/zenmor.IssuesService/DownloadIssueFile",
          .opener = Opener::member,
          .route = QStringLiteral("/app/issues/mine"),
          .waitsFor = waitsFor,
          .dialogs = {kReportIssueCard,
                      {QStringLiteral("issueBubbleFiles"), QStringLiteral("issueFilesDialog")},
                      {QStringLiteral("issueFilePreview"), QStringLiteral("documentPreviewDialog")}},
          .documentsAs = {document.name, document.type},
          .document = document.bytes};
}

// A report of the reports' page: its tile, the period dialog when it asks one, the stocks it asks picked
// as the first of the tree, and the window that shows the answer.
SweepRow reportRow(const std::string& operation, const char* stem, bool period) {
  const DialogStep tile = {
      .field = QStringLiteral("reportItem:") + QLatin1String(stem),
      .dialog = period ? QStringLiteral("reportPeriodDialog") : QStringLiteral("reportWindow"),
      .onPage = true};
  std::vector<DialogStep> steps = {tile};
  if (period) steps.push_back({QStringLiteral("dialogSaveButton"), QStringLiteral("reportWindow")});
  return {.operation = "/zenmor.WsReportsService/" + operation,
          .opener = Opener::memberInWorkspace,
          .route = QStringLiteral("/app/ws/reports"),
          .dialogs = std::move(steps),
          .pickFirstStocks = true};
}

// A list of a workspace's, opened by its button from the administrator's edit of the workspace.
SweepRow adminEditListRow(const std::string& operation, const char* button, const char* dialog,
                          const char* waitsFor = nullptr) {
  return {.operation = operation,
          .opener = Opener::admin,
          .route = QStringLiteral("/app/admin/workspace_list"),
          .waitsFor = waitsFor,
          .dialogs = {{QStringLiteral("name"), QStringLiteral("wsAdminEditDialog")},
                      {QStringLiteral("button:") + QLatin1String(button), QLatin1String(dialog)}}};
}

// The main stock of the tree on the warehouses' page, clicked on that part of its row.
DialogStep mainStock(TreeClick part) {
  return {.field = QStringLiteral("stockTree"),
          .dialog = {},
          .rowText = QStringLiteral("Главный склад"),
          .tree = part};
}

// The tile of a report of one product: its product picker.
DialogStep productReportTile(const char* stem) {
  return {.field = QStringLiteral("reportItem:") + QLatin1String(stem),
          .dialog = QStringLiteral("productSearchDialog"),
          .onPage = true};
}

// A report of one product: its tile, the first product of its picker (of the first stock of the tree,
// when it asks one), the period and the window that shows the answer.
SweepRow productReportRow(const std::string& operation, const char* stem) {
  return {.operation = "/zenmor.WsReportsService/" + operation,
          .opener = Opener::memberInWorkspace,
          .route = QStringLiteral("/app/ws/reports"),
          .dialogs = {productReportTile(stem),
                      {.field = QStringLiteral("productSearchList"),
                       .dialog = QStringLiteral("reportPeriodDialog"),
                       .pickFirst = true},
                      {QStringLiteral("dialogSaveButton"), QStringLiteral("reportWindow")}},
          .pickFirstStocks = true};
}

// The product's analogs with one more, the demo's screws, named as a service that keeps no model for it
// names it: the dialog asks for its article.
void withAnalogOfNoModel(google::protobuf::Message& answer, const test::FakeCall& call) {
  zenmor::ProductAnalog* analog = static_cast<zenmor::ListProductAnalogsResponse&>(answer).add_analogs();
  analog->set_id("analog-of-no-model");
  analog->set_product_id(call.requestAs<zenmor::ListProductAnalogsRequest>().product_id());
  analog->set_analog_product_id(test::kDemoScrewId);
  analog->set_analog_product_name("Screw");
  analog->set_ratio("1");
}

// An import of products into the main stock of the tree by its button: the documents of the operation
// (none added), then the file picked.
SweepRow csvImportRow(const std::string& operation, const char* button) {
  return {.operation = operation,
          .opener = Opener::memberInWorkspace,
          .route = QStringLiteral("/app/ws/warehouses"),
          .dialogs = {mainStock(TreeClick::row),
                      {.field = QLatin1String(button),
                       .dialog = QStringLiteral("documentsDialog"),
                       .onPage = true},
                      {QStringLiteral("documentsContinue"), QString()}},
          .picked = {
              QStringLiteral("products.csv"),
              QByteArrayLiteral("name;full_name;model;article;description;inn_manufacturer;unit;planned_qty;"
                                "note\nNo such part;;;;;;pcs;1;\n")}};
}

// The first row of the route's table checked (or the first `checked`), then the selection's action clicked on
// the page (its confirmation, when it asks one, confirmed): the answer's error texts go to the notifier. Each
// such row is among the last of its opener's: what the action changes in the demo data no row after it opens.
SweepRow selectionRow(const std::string& operation, Opener opener, const char* route, const char* action,
                      const char* confirmDialog = nullptr, const char* confirmButton = nullptr,
                      int checked = 1) {
  std::vector<DialogStep> steps;
  for (int row = 0; row < checked; ++row)
    steps.push_back({.field = QStringLiteral("check"), .dialog = {}, .row = row});
  steps.push_back({.field = QLatin1String(action),
                   .dialog = confirmDialog ? QLatin1String(confirmDialog) : QString(),
                   .onPage = true});
  if (confirmButton) steps.push_back({QLatin1String(confirmButton), QString()});
  return {
      .operation = operation, .opener = opener, .route = QLatin1String(route), .dialogs = std::move(steps)};
}

// An action of the administrator on the first issue of the list checked, its text typed into the dialog
// that asks it.
SweepRow issueComposeRow(const std::string& operation, const char* button, const char* text) {
  return {
      .operation = operation,
      .opener = Opener::admin,
      .route = QStringLiteral("/app/admin/issues"),
      .dialogs = {
          {QStringLiteral("check"), QString()},
          {.field = QLatin1String(button), .dialog = QStringLiteral("issueComposeDialog"), .onPage = true},
          {.field = QStringLiteral("issueComposeField"), .dialog = {}, .typed = QLatin1String(text)},
          {QStringLiteral("issueComposeOk"), QString()}}};
}

// The workspaces of the administrators' list, each listed without a plan: whichever plan is picked in the
// edit is a change, made again on every run, and its subscription read back.
void withoutPlans(google::protobuf::Message& answer, const test::FakeCall&) {
  for (zenmor::WorkspaceDetail& detail :
       *static_cast<zenmor::ListWorkspacesDetailResponse&>(answer).mutable_workspaces()) {
    detail.clear_plan();
    detail.clear_subscription();
  }
}

// The administrator's edit of the first workspace of the list, then the steps in it.
std::vector<DialogStep> adminWorkspaceEdit(std::vector<DialogStep> then) {
  std::vector<DialogStep> steps = {{QStringLiteral("name"), QStringLiteral("wsAdminEditDialog")}};
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}

// A product received into the main stock of the tree: its button, the catalogue's picker, then the steps
// from the picker.
std::vector<DialogStep> mainStockReceipt(std::vector<DialogStep> then) {
  std::vector<DialogStep> steps = {mainStock(TreeClick::row),
                                   {.field = QStringLiteral("stockReceiptButton"),
                                    .dialog = QStringLiteral("productSearchDialog"),
                                    .onPage = true}};
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}

const std::vector<SweepRow>& sweepRows() {
  static const std::vector<SweepRow> rows = {
      // Inside the demo workspace.
      {"/zenmor.WsStocksService/ListTopLevelStocks", Opener::memberInWorkspace,
       QStringLiteral("/app/ws/warehouses")},
      {"/zenmor.WsStocksService/ListJournalFull", Opener::memberInWorkspace,
       QStringLiteral("/app/ws/journal")},
      {"/zenmor.WorkspaceService/ListMembers", Opener::memberInWorkspace, QStringLiteral("/app/ws/users")},
      {.operation = "/zenmor.UserService/DownloadAvatar",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/users"),
       .pictureList = "/zenmor.WorkspaceService/ListMembers"},
      {"/zenmor.WsOrgsService/List", Opener::memberInWorkspace, QStringLiteral("/app/ws/orgs")},
      {"/zenmor.WsUnitsService/List", Opener::memberInWorkspace, QStringLiteral("/app/ws/units")},
      {"/zenmor.WsProductsService/List", Opener::memberInWorkspace, QStringLiteral("/app/ws/products")},
      // The dialogs of the workspace's places: a journal entry and its documents, a member's card.
      {.operation = "/zenmor.WsStocksService/ListJournalFull",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/journal"),
       .dialogs = {{QStringLiteral("product_name"), QStringLiteral("journalViewDialog")}}},
      // The dialog builds rows for the first documents only (2,000 rows built at once cost 3.2-4.9 s in
      // the short form, in the sanitized tree).
      {.operation = "/zenmor.DocumentsService/ListByEntity",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/journal"),
       .dialogs = {{QStringLiteral("product_name"), QStringLiteral("journalViewDialog")},
                   {QStringLiteral("journalEntryDocuments"), QStringLiteral("documentsDialog")}}},
      {.operation = "/zenmor.WorkspaceService/ListMembers",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/users"),
       .dialogs = {{QStringLiteral("name"), QStringLiteral("wsMemberCardDialog")}}},
      // A product's journal, opened by a click on its row.
      {.operation = "/zenmor.WsStocksService/ListJournal",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/products"),
       .dialogs = {{QStringLiteral("name"), QStringLiteral("productJournalDialog")}}},
      // An organisation of the workspace: its edit, opened by a click on its row, and its branches and bank
      // accounts.
      {.operation = "/zenmor.WsOrgsService/List",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/orgs"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")}}},
      {.operation = "/zenmor.WsOrgsService/ListBranches",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/orgs"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")},
                   {QStringLiteral("orgBranchesButton"), QStringLiteral("orgBranchesDialog")}}},
      {.operation = "/zenmor.WsOrgsService/ListBankAccounts",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/orgs"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")},
                   {QStringLiteral("orgBankAccountsButton"), QStringLiteral("orgBankAccountsDialog")}}},
      // A product's analogs, opened by the button of its row: edit, deactivate, save, analogs, delete.
      {.operation = "/zenmor.WsProductsService/ListAnalogs",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/products"),
       .dialogs = {{.field = QStringLiteral("name"),
                    .dialog = QStringLiteral("productAnalogsDialog"),
                    .action = 3,
                    .actions = 5}}},
      // An organisation of the workspace refreshed from its edit: the fields filled from the answer.
      {.operation = "/zenmor.WsOrgsService/Get",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/orgs"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")},
                   {QStringLiteral("orgRefreshButton"), QString()}}},
      // The preview of the document of the hall's refill, opened from its entry's documents.
      {.operation = "/zenmor.DocumentsService/Download",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/journal"),
       .dialogs = hallRefillDocuments(
           {{QStringLiteral("documentPreview"), QStringLiteral("documentPreviewDialog")}})},
      // The same document named a picture: the preview takes the bytes for one, and a progressive JPEG of a
      // thousand scans is refused for the work it announces before anything is decoded.
      {.operation = "/zenmor.DocumentsService/Download",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/journal"),
       .dialogs = hallRefillDocuments(
           {{QStringLiteral("documentPreview"), QStringLiteral("documentPreviewDialog")}}),
       .documentsAs = {"scan.jpg", "image/jpeg"}},
      // The same document as an archive, a PDF and a text, each as outside data makes them at their worst.
      entryDocumentPreview(kHostileArchive, nullptr),
      entryDocumentPreview(kHostilePdf, nullptr),
      entryDocumentPreview(kHostileText, nullptr),
      // An organisation's phones and e-mails, opened from its edit.
      {.operation = "/zenmor.WsOrgsService/GetPhones",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/orgs"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")},
                   {QStringLiteral("orgPhonesButton"), QStringLiteral("orgPhonesDialog")}}},
      {.operation = "/zenmor.WsOrgsService/GetEmails",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/orgs"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")},
                   {QStringLiteral("orgEmailsButton"), QStringLiteral("orgEmailsDialog")}}},
      // A position's substitutions and its product's analogs they are made from, opened by a click on its
      // row once a stock of the tree shows its positions: the main stock's first, the bolts, has one in
      // force. The dialog builds rows for the first hundred (2,000 analogs, a row each, held the interface
      // thread 8.2-14.2 s in the short form, the sanitized tree; now 0.9 s, and 2.7 s with texts of many
      // lines, each held to its lines, on a loaded machine).
      {.operation = "/zenmor.WsSupplyPlansService/ListSubstitutions",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/supply-plans"),
       .dialogs = kPositionSubstitutions},
      {.operation = "/zenmor.WsProductsService/ListAnalogs",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/supply-plans"),
       .dialogs = kPositionSubstitutions},
      // The stock picker, opened by a report of one stock.
      {.operation = "/zenmor.WsStocksService/ListTopLevelStocks",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/reports"),
       .dialogs = {{.field = QStringLiteral("reportItem:supply_fulfillment"),
                    .dialog = QStringLiteral("stockPickerDialog"),
                    .onPage = true}}},
      // The supply plan's positions of the first stock of its tree.
      {.operation = "/zenmor.WsSupplyPlansService/ListPaginated",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/supply-plans"),
       .dialogs = {kPositionSubstitutions.front()}},
      // A stock of the tree on the warehouses' page: its balances shown by a click on its row, its next
      // level by its expander, its whole subtree checked by its check box (the balances of every stock
      // checked then follow).
      {.operation = "/zenmor.WsStocksService/GetStockBalances",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/warehouses"),
       .dialogs = {mainStock(TreeClick::row)}},
      {.operation = "/zenmor.WsStocksService/ListNextLevelStocks",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/warehouses"),
       .dialogs = {mainStock(TreeClick::expander)}},
      {.operation = "/zenmor.WsStocksService/ListStockSubtree",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/warehouses"),
       .dialogs = {mainStock(TreeClick::checkBox)}},
      // A product's card, of the first stock of the tree: the products of the stock to pick from, then the
      // card of the first of them over a period.
      {.operation = "/zenmor.WsStocksService/ListProductsPaginated",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/reports"),
       .dialogs = {productReportTile("product_card")},
       .pickFirstStocks = true},
      productReportRow("GetProductCard", "product_card"),
      // A product's movements: the product picked from the catalogue, the movements over a period.
      productReportRow("GetProductMovements", "product_movements"),
      // The reports, each through its dialogs.
      reportRow("GetSupplyFulfillment", "supply_fulfillment", false),
      reportRow("GetOverSupply", "supply_over", false),
      reportRow("GetSupplyStatement", "supply_statement", false),
      reportRow("GetMultiStockBalance", "stock_balance", false),
      reportRow("GetOrgBalance", "org_balance", false),
      reportRow("GetTurnover", "turnover", true),
      reportRow("GetStockTransfers", "stock_transfers", true),
      reportRow("GetIncoming", "incoming", true),
      reportRow("GetOutgoing", "outgoing", true),
      reportRow("GetOrganizationDebts", "org_debts", false),
      reportRow("GetSettlementByProvider", "settlement_provider", false),
      reportRow("GetSettlementByTarget", "settlement_target", false),
      reportRow("GetSettlementSummary", "settlement_summary", false),
      reportRow("GetInventoryReport", "inventory", true),
      reportRow("GetStornoReport", "storno", true),
      reportRow("GetUserActivity", "user_activity", true),
      reportRow("GetAbcAnalysis", "abc", true),
      // The products' page reads the organisations its products name from the registry, one request each
      // (the demo's products name seven), and keeps of each answer its heading: the INN and the names,
      // of which only the start is decoded (the whole record is read when the manufacturer is edited).
      // Seven records of every text field at 256 KB (6 MB each) took 1.3-1.4 s and +107 MiB kept as
      // whole records; now 1.1-1.5 s on a machine loaded to 4-5, the time the answers' own (parsed and
      // logged on the interface thread, the sanitizer's pages for their large strings), and +38-42 MiB,
      // nearly all the fake service's record of the bytes it sent.
      {.operation = "/zenmor.OrgsService/Get",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/products"),
       .callBound = 7},
      // The member's own places.
      {"/zenmor.WorkspaceService/ListPaginated", Opener::member, QStringLiteral("/app/workspace/list")},
      {"/zenmor.NotificationsService/ListNotifications", Opener::member, QStringLiteral("/app/notifications"),
       true},
      // The release broadcast, opened from the member's notifications: its body as the list brought it
      // (the texts go there alone, the row found by its title).
      {.operation = "/zenmor.NotificationsService/ListNotifications",
       .opener = Opener::member,
       .route = QStringLiteral("/app/notifications"),
       .polled = true,
       .dialogs = {{QStringLiteral("name"), QStringLiteral("broadcastNotificationModal"),
                    QStringLiteral("What is new in the December release")}},
       .contentFields = {"zenmor.Notification.body"}},
      // The about dialog, opened from the account menu: the service's version. A check's name of a megabyte
      // held the interface thread 4.3-4.7 s in the long form (the sanitized tree) while the network log read
      // the key word by word for every kind of secret; a key longer than any name is not read (0.48 s).
      {.operation = "/zenmor.CheckService/Health",
       .opener = Opener::member,
       .route = QStringLiteral("/app/tools/talvex-converter"),
       .dialogs = {{.field = QStringLiteral("account_about_program"),
                    .dialog = QStringLiteral("aboutProgramModal"),
                    .menu = QStringLiteral("accountButton")}}},
      {"/zenmor.NotificationsService/GetUnreadCount", Opener::member, QStringLiteral("/app/notifications"),
       true},
      // The profile, opened from the account menu: the account as the service has it, and its picture.
      {.operation = "/zenmor.UserService/GetCurrentUser",
       .opener = Opener::member,
       .route = QStringLiteral("/app/tools/talvex-converter"),
       .dialogs = {kProfile}},
      {.operation = "/zenmor.UserService/DownloadAvatar",
       .opener = Opener::member,
       .route = QStringLiteral("/app/tools/talvex-converter"),
       .pictureList = "/zenmor.UserService/GetCurrentUser",
       .dialogs = {kProfile}},
      {"/zenmor.UserService/GetCurrentUser", Opener::member, QStringLiteral("/app/workspace/list")},
      {"/zenmor.IssuesService/ListMyIssues", Opener::member, QStringLiteral("/app/issues/mine")},
      {"/zenmor.TalvexService/ListConversions", Opener::member,
       QStringLiteral("/app/tools/talvex-converter")},
      // The card of the member's issue that has a thread and files: the issue, the thread's poll, the
      // files. The support log wrote every comment of a thousand with all their files, on the interface
      // thread (59 % of the card's time); an entry now writes a thousand list items in all. The card opens
      // in 0.9 s with the short form's rows (2.3-2.5 s before), in the sanitized tree. With its texts,
      // sampled, a third of the card's time was the issue's id of 256 KB short lines cleaned by a regular
      // expression, a match a line, for its number and the log's file name; read in one pass and held to
      // its fragment, the card takes 0.9-1.2 s (1.3-1.7 s before, on a machine loaded to 3-6), the rest
      // its word-wrapped bubbles measured at a few widths and the dialog's shadow painted.
      {.operation = "/zenmor.IssuesService/GetIssue",
       .opener = Opener::member,
       .route = QStringLiteral("/app/issues/mine"),
       .dialogs = {kReportIssueCard}},
      {.operation = "/zenmor.IssuesService/PollIssueComments",
       .opener = Opener::member,
       .route = QStringLiteral("/app/issues/mine"),
       .dialogs = {kReportIssueCard}},
      // The dialog builds rows for the first files only (2,000 rows built at once cost 2.1-15.3 s in the
      // short form, in the sanitized tree); with a hundred rows, the files' kinds read from their names'
      // ends, the comments' hints from their fonts and the support log's entry bounded, the card and the
      // dialog take 0.9 s there with rows and 2.6 s with texts of many lines held to their lines, on a
      // loaded machine (2.4-2.6 s before with texts bounded by characters alone).
      {.operation = "/zenmor.IssuesService/GetIssue",
       .opener = Opener::member,
       .route = QStringLiteral("/app/issues/mine"),
       .dialogs = {kReportIssueCard,
                   {QStringLiteral("issueBubbleFiles"), QStringLiteral("issueFilesDialog")}}},
      // The preview of the issue's picture, opened from its files: the bytes the service sends for it.
      {.operation = "/zenmor.IssuesService/DownloadIssueFile",
       .opener = Opener::member,
       .route = QStringLiteral("/app/issues/mine"),
       .dialogs = {kReportIssueCard,
                   {QStringLiteral("issueBubbleFiles"), QStringLiteral("issueFilesDialog")},
                   {QStringLiteral("issueFilePreview"), QStringLiteral("documentPreviewDialog")}}},
      // The same file as an archive, a PDF and a text.
      issueFilePreview(kHostileArchive, nullptr),
      issueFilePreview(kHostilePdf, nullptr),
      issueFilePreview(kHostileText, nullptr),
      // The administration console.
      {.operation = "/zenmor.UserService/DownloadAvatar",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/contact/member_list"),
       .pictureList = "/zenmor.RootService/ListUsers"},
      {"/zenmor.RootService/ListUsers", Opener::admin, QStringLiteral("/app/contact/member_list")},
      {.operation = "/zenmor.RootService/ListUsers",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/contact/member_list"),
       .dialogs = {{QStringLiteral("name"), QStringLiteral("editUserDialog")}}},
      {"/zenmor.OrgsService/List", Opener::admin, QStringLiteral("/app/contact/org_list")},
      {.operation = "/zenmor.OrgsService/List",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/contact/org_list"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")}}},
      // An organisation's phones, e-mails, branches and bank accounts, opened from its edit. The phones
      // and e-mails dialogs build tiles for the first hundred values (2,000 of them held the interface
      // thread 8.6-10.2 s and 15.7-17.2 s in the short form, the sanitized tree, when every value had one).
      {.operation = "/zenmor.OrgsService/GetPhones",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/contact/org_list"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")},
                   {QStringLiteral("orgPhonesButton"), QStringLiteral("orgPhonesDialog")}}},
      {.operation = "/zenmor.OrgsService/GetEmails",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/contact/org_list"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")},
                   {QStringLiteral("orgEmailsButton"), QStringLiteral("orgEmailsDialog")}}},
      {.operation = "/zenmor.OrgsService/ListBranches",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/contact/org_list"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")},
                   {QStringLiteral("orgBranchesButton"), QStringLiteral("orgBranchesDialog")}}},
      {.operation = "/zenmor.OrgsService/ListBankAccounts",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/contact/org_list"),
       .dialogs = {{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")},
                   {QStringLiteral("orgBankAccountsButton"), QStringLiteral("orgBankAccountsDialog")}}},
      // The roles a new user may be given, read again as the administrator opens the new user's dialog: a
      // tile for each bit of the rights (2,000 roles, a tile each, held the interface thread 22.6-30.7 s
      // and +128 MiB in the short form, the sanitized tree).
      {.operation = "/zenmor.InfoService/GetAclInfo",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/contact/member_list"),
       .dialogs = {{.field = QStringLiteral("admin_create_user_fab"),
                    .dialog = QStringLiteral("createUserDialog"),
                    .onPage = true}}},
      {"/zenmor.UnitsService/List", Opener::admin, QStringLiteral("/app/admin/unit_list")},
      {"/zenmor.WorkspaceService/ListPaginatedRoot", Opener::admin,
       QStringLiteral("/app/admin/workspace_list")},
      {"/zenmor.BillingService/ListPlans", Opener::admin, QStringLiteral("/app/admin/tariffs")},
      // The console polls the open issues for its badge.
      {"/zenmor.IssuesService/ListIssues", Opener::admin, QStringLiteral("/app/admin/issues"), true},
      {.operation = "/zenmor.IssuesService/GetIssue",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/admin/issues"),
       .dialogs = {{QStringLiteral("summary"), QStringLiteral("issueCardDialog")}}},
      {"/zenmor.NotificationsService/ListBroadcasts", Opener::admin, QStringLiteral("/app/admin/broadcasts")},
      {.operation = "/zenmor.NotificationsService/ListBroadcasts",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/admin/broadcasts"),
       // A status of the service's own is listed only when every status is: the pending ones are, first.
       .pageClicks = kEveryBroadcastStatus,
       .dialogs = {{QStringLiteral("title"), QStringLiteral("broadcastViewDialog")}}},
      // The users a broadcast goes to, picked in its edit: the repeat of the one sent to a chosen member.
      {.operation = "/zenmor.RootService/ListUsers",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/admin/broadcasts"),
       .pageClicks = kEveryBroadcastStatus,
       .dialogs = {kSentReminderView,
                   {QStringLiteral("broadcastViewRepeat"), QStringLiteral("broadcastCreateDialog")},
                   {QStringLiteral("broadcastPickUsers"), QStringLiteral("broadcastUserPickerDialog")}}},
      // The administrator's edit of a workspace: its name a megabyte held the dialog 6.4 s in its
      // one-line field, a subscription status as long 3.0 s in its pill (18.6 s in all in the long form);
      // its wrapped values, laid out again for every height a layout asked, and the support log's entry
      // held it 1.7-2.0 s in the short form (the sanitized tree), now 1.1-1.2 s.
      {.operation = "/zenmor.WorkspaceService/ListPaginatedRoot",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/admin/workspace_list"),
       .dialogs = {{QStringLiteral("name"), QStringLiteral("wsAdminEditDialog")}}},
      {.operation = "/zenmor.BillingService/ListPlans",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/admin/workspace_list"),
       .dialogs = {{QStringLiteral("name"), QStringLiteral("wsAdminEditDialog")}}},
      // The workspace's lists, opened from its edit: the activity journal, the transactions, the
      // subscriptions, the invitations with the role names they are given in.
      adminEditListRow("/zenmor.WorkspaceService/ListActivityJournal", "workspace_events_btn",
                       "wsEventsDialog"),
      adminEditListRow("/zenmor.BillingService/ListTransactions", "workspace_transactions_btn",
                       "wsTransactionsDialog"),
      // The subscriptions dialog draws its rows, never a tile of widgets each (2,000 tiles held the
      // interface thread 16.6-24.8 s, +125 MiB, in the short form, the sanitized tree).
      adminEditListRow("/zenmor.BillingService/ListSubscriptions", "workspace_subscriptions_btn",
                       "wsSubscriptionsDialog"),
      adminEditListRow("/zenmor.WorkspaceService/ListInvites", "workspace_invitations_btn",
                       "wsInvitationsDialog"),
      adminEditListRow("/zenmor.InfoService/GetAclWsInfo", "workspace_invitations_btn",
                       "wsInvitationsDialog"),
      {"/zenmor.NotificationsService/ListBroadcastTemplates", Opener::admin,
       QStringLiteral("/app/admin/broadcast-templates")},
      // A template's edit, opened by a click on its row: the template as the service gives it.
      {.operation = "/zenmor.NotificationsService/GetBroadcastTemplate",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/admin/broadcast-templates"),
       .dialogs = {{QStringLiteral("name"), QStringLiteral("broadcastTemplateEditDialog")}}},
      // The recipients of a sent broadcast, offered for the purge of their inboxes from its view (the root
      // user's).
      {.operation = "/zenmor.NotificationsService/ListBroadcastRecipients",
       .opener = Opener::root,
       .route = QStringLiteral("/app/admin/broadcasts"),
       .pageClicks = kEveryBroadcastStatus,
       .dialogs = {kSentReminderView,
                   {QStringLiteral("broadcastViewPurge"), QStringLiteral("broadcastUserPickerDialog")}}},
      // The delivery of a broadcast to its recipient, found in the broadcast's report from the root user's
      // inbox: the notice of the broadcast sent to every account (the service keeps its report).
      // The recipient is found by the user id the report gives: the ids stay as the service sent them.
      {.operation = "/zenmor.NotificationsService/GetBroadcastReport",
       .opener = Opener::root,
       .route = QStringLiteral("/app/admin/inbox"),
       .dialogs = {{QStringLiteral("name"), QStringLiteral("adminInboxDeliveryDialog"),
                    QStringLiteral("Зенмор 1.8: отчёты по поставкам")}},
       .contentFields = {"zenmor.BroadcastReportResponse.status", "zenmor.BroadcastReportResponse.platforms",
                         "zenmor.BroadcastReportResponse.version", "zenmor.BroadcastPlatformStat.platform",
                         "zenmor.BroadcastReportUser.email", "zenmor.BroadcastReportUser.push_status",
                         "zenmor.BroadcastReportUser.push_error", "zenmor.BroadcastReportDevice.platform",
                         "zenmor.BroadcastReportDevice.app_version",
                         "zenmor.BroadcastReportDevice.language"}},
      {"/zenmor.NotificationsService/AdminListNotifications", Opener::root,
       QStringLiteral("/app/admin/inbox")},
      {.operation = "/zenmor.NotificationsService/AdminListNotifications",
       .opener = Opener::root,
       .route = QStringLiteral("/app/admin/inbox"),
       .dialogs = {{QStringLiteral("name"), QStringLiteral("adminInboxDeliveryDialog")}}},
      // The organisations of the registry found for a query typed into the search of the workspace's
      // "add organisation" (the INNs of Moscow's, most of the demo's).
      {.operation = "/zenmor.OrgsService/Search",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/orgs"),
       .dialogs = {{.field = QStringLiteral("ws_create_org_fab"),
                    .dialog = QStringLiteral("orgSearchDialog"),
                    .onPage = true},
                   {.field = QStringLiteral("pickerSearchEdit"),
                    .dialog = {},
                    .typed = QStringLiteral("77")}}},
      // The writes whose answer the screen shows, each the last of its opener's rows: what it changes in
      // the demo data no row after it opens.
      // The document of the hall's refill renamed from its entry's documents: the list shows the name and
      // links the answer gives.
      {.operation = "/zenmor.DocumentsService/UpdateFilename",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/journal"),
       .dialogs =
           hallRefillDocuments({{QStringLiteral("documentRename"), QStringLiteral("renameDocumentDialog")},
                                {.field = QStringLiteral("renameDocumentField"),
                                 .dialog = {},
                                 .typed = QStringLiteral("waybill %1")},
                                {QStringLiteral("renameDocumentSave"), QString()}})},
      // A file uploaded to the same entry's documents: the list shows the document the answer gives.
      {.operation = "/zenmor.DocumentsService/Upload",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/journal"),
       .dialogs = hallRefillDocuments({{QStringLiteral("documentsAdd"), QString()}}),
       .picked = {QStringLiteral("receipt.txt"), QByteArrayLiteral("Receipt of the hall's refill")}},
      // The imports of the main stock from a file of a product the catalogue does not hold (the service
      // takes nothing of it): the error texts of the answer go to the notifier.
      csvImportRow("/zenmor.WsStocksService/AddProductCSV", "stockReceiptCsvButton"),
      csvImportRow("/zenmor.WsStocksService/InventoryCSV", "stockInventoryCsvButton"),
      // A conversion renamed from its row: the history shows the conversion the answer gives in its row
      // (found by its id, which keeps the service's own).
      {.operation = "/zenmor.TalvexService/UpdateName",
       .opener = Opener::member,
       .route = QStringLiteral("/app/tools/talvex-converter"),
       .dialogs = {{.field = QStringLiteral("displayName"),
                    .dialog = QStringLiteral("talvexEditNameModal"),
                    .action = 0,
                    .actions = 4},
                   {.field = QStringLiteral("talvexNameField"), .dialog = {}, .typed = QStringLiteral(" %1")},
                   {QStringLiteral("talvexNameSave"), QString()}},
       .contentFields = {"zenmor.TalvexConversion.name", "zenmor.TalvexConversion.source_filename",
                         "zenmor.TalvexConversion.result_filename", "zenmor.TalvexConversion.created_at",
                         "zenmor.TalvexConversion.updated_at"}},
      // A comment sent from the card of the member's issue: the card shows the issue the answer gives.
      {.operation = "/zenmor.IssuesService/CreateIssueComment",
       .opener = Opener::member,
       .route = QStringLiteral("/app/issues/mine"),
       .dialogs = {kReportIssueCard,
                   {.field = QStringLiteral("issueCommentField"),
                    .dialog = {},
                    .typed = QStringLiteral("Thanks")},
                   {QStringLiteral("issueCommentSend"), QString()}}},
      // The articles of a product's analogs that name no model, asked by its analogs' dialog.
      {.operation = "/zenmor.WsProductsService/GetBatch",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/products"),
       .dialogs = {{.field = QStringLiteral("name"),
                    .dialog = QStringLiteral("productAnalogsDialog"),
                    .action = 3,
                    .actions = 5}},
       .givenOperation = "/zenmor.WsProductsService/ListAnalogs",
       .given = withAnalogOfNoModel},
      // The preview of the log archive of the member's issue, the first of its files.
      {.operation = "/zenmor.IssuesService/DownloadIssueLog",
       .opener = Opener::member,
       .route = QStringLiteral("/app/issues/mine"),
       .dialogs = {kReportIssueCard,
                   {QStringLiteral("issueBubbleFiles"), QStringLiteral("issueFilesDialog")},
                   {.field = QStringLiteral("issueFilePreview"),
                    .dialog = QStringLiteral("documentPreviewDialog"),
                    .first = true}}},
      // The actions on the selected rows. Each run marks a new notice read, the newest.
      [] {
        SweepRow row = selectionRow("/zenmor.NotificationsService/MarkNotificationsReadBatch", Opener::member,
                                    "/app/notifications", "notificationsMarkReadButton");
        row.prepare = [](test::FakeServiceState& state, const test::DemoSeed& seed) {
          state.area<test::FakeNotifications>().notify(
              seed.member.id, {.title = "Your issue was answered", .titleRu = "Ответ на обращение"});
        };
        return row;
      }(),
      [] {
        SweepRow row =
            selectionRow("/zenmor.WsOrgsService/DeleteBatch", Opener::memberInWorkspace, "/app/ws/orgs",
                         "orgsDeleteSelected", "reactiveDeleteConfirmDialog", "confirmDeleteButton", 2);
        return row;
      }(),
      selectionRow("/zenmor.OrgsService/FetchUpdateBatch", Opener::admin, "/app/contact/org_list",
                   "orgsRefreshSelected"),
      selectionRow("/zenmor.NotificationsService/DeleteBroadcastTemplatesBatch", Opener::admin,
                   "/app/admin/broadcast-templates", "broadcastTemplateDeleteSelected", "deleteConfirmDialog",
                   "confirmDeleteButton"),
      selectionRow("/zenmor.NotificationsService/CancelBroadcastsBatch", Opener::admin,
                   "/app/admin/broadcasts", "broadcastCancelSelected", "actionConfirmDialog",
                   "confirmOkButton"),
      // A comment on the selected issues, then their resolve, each with its text typed.
      issueComposeRow("/zenmor.IssuesService/CreateIssueCommentsBatch", "issueBulkComment", "Checked"),
      issueComposeRow("/zenmor.IssuesService/ResolveIssuesBatch", "issueBulkResolve", "Fixed"),
      // The purge of the inboxes of a sent broadcast's recipients, every one picked, from its view.
      {.operation = "/zenmor.NotificationsService/PurgeBroadcastRecipientsBatch",
       .opener = Opener::root,
       .route = QStringLiteral("/app/admin/broadcasts"),
       .pageClicks = kEveryBroadcastStatus,
       .dialogs = {kSentReminderView,
                   {QStringLiteral("broadcastViewPurge"), QStringLiteral("broadcastUserPickerDialog")},
                   {QStringLiteral("broadcastUserTickAll"), QString()},
                   {QStringLiteral("broadcastUserOk"), QStringLiteral("deleteConfirmDialog")},
                   {QStringLiteral("confirmDeleteButton"), QString()}}},
      selectionRow("/zenmor.NotificationsService/DeleteBroadcastsBatch", Opener::root,
                   "/app/admin/broadcasts", "broadcastDeleteSelected", "deleteConfirmDialog",
                   "confirmDeleteButton"),
      selectionRow("/zenmor.NotificationsService/AdminPurgeRecipientsBatch", Opener::root, "/app/admin/inbox",
                   "adminInboxPurge", "deleteConfirmDialog", "confirmDeleteButton"),
      // The reopen of a resolved issue: the list filtered to the resolved ones (and back after).
      [] {
        SweepRow row =
            selectionRow("/zenmor.IssuesService/DeleteIssueResolutionsBatch", Opener::root,
                         "/app/admin/issues", "issueBulkReopen", "actionConfirmDialog", "confirmOkButton");
        row.pageClicks = {QStringLiteral("issueStatusChip_resolved"), QStringLiteral("issueStatusChip_open"),
                          QStringLiteral("issueStatusChip_in_progress")};
        return row;
      }(),
      // The purge of the inboxes of the checked issue, every user picked.
      {.operation = "/zenmor.NotificationsService/PurgeIssueInboxBatch",
       .opener = Opener::root,
       .route = QStringLiteral("/app/admin/issues"),
       .dialogs = {{QStringLiteral("check"), QString()},
                   {.field = QStringLiteral("issueInboxPurge"),
                    .dialog = QStringLiteral("broadcastUserPickerDialog"),
                    .onPage = true},
                   {QStringLiteral("broadcastUserTickAll"), QString()},
                   {QStringLiteral("broadcastUserOk"), QStringLiteral("deleteConfirmDialog")},
                   {QStringLiteral("confirmDeleteButton"), QString()}}},
      selectionRow("/zenmor.IssuesService/DeleteIssuesBatch", Opener::root, "/app/admin/issues",
                   "issueBulkDelete", "deleteConfirmDialog", "confirmDeleteButton"),
      // The documents of a new receipt: a file uploaded from its documents, which then close, and
      // opened again: the dialog reads each document it was given and lists it as the answer gives it.
      {.operation = "/zenmor.DocumentsService/Get",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/warehouses"),
       .dialogs = mainStockReceipt(
           {{.field = QStringLiteral("productSearchList"),
             .dialog = QStringLiteral("addProductToStockDialog"),
             .pickFirst = true},
            {QStringLiteral("operationDocumentsAttach"), QStringLiteral("documentsDialog")},
            {QStringLiteral("documentsAdd"), QString()},
            {QStringLiteral("documentsContinue"), QString()},
            {QStringLiteral("operationDocumentsAttach"), QStringLiteral("documentsDialog")}}),
       .picked = {QStringLiteral("waybill.txt"), QByteArrayLiteral("Waybill of the receipt")}},
      // A product created from the receipt's picker: the receipt shows the product as it is read back.
      // The catalogue lists it last, after every product a row opens.
      {.operation = "/zenmor.WsProductsService/Get",
       .opener = Opener::memberInWorkspace,
       .route = QStringLiteral("/app/ws/warehouses"),
       .dialogs = mainStockReceipt(
           {{QStringLiteral("productSearchAdd"), QStringLiteral("productFormDialog")},
            {.field = QStringLiteral("productName"), .dialog = {}, .typed = QStringLiteral("Anchor bolt %1")},
            {QStringLiteral("saveButton"), QStringLiteral("addProductToStockDialog")}})},
      // The balance topped up from the top-up dialog of the member's workspace: the amount typed, the
      // payer chosen, the payment's page opened in the browser; the wait dialog shows the balance each
      // check of the payment reads back, and the workspaces' table takes it into the row.
      {.operation = "/zenmor.BillingService/CheckYooKassaPayment",
       .opener = Opener::member,
       .route = QStringLiteral("/app/workspace/list"),
       .dialogs = {{.field = QStringLiteral("name"),
                    .dialog = QStringLiteral("wsAdminEditDialog"),
                    .action = 1,
                    .actions = 4},
                   {QStringLiteral("wsTopUpSingleButton"), QStringLiteral("yooKassaTopUpDialog")},
                   {.field = QStringLiteral("topUpAmountField"),
                    .dialog = {},
                    .typed = QStringLiteral("500")},
                   {QStringLiteral("payerIndividual"), QString()},
                   {QStringLiteral("dialogSaveButton"), QStringLiteral("browserPaymentWaitDialog")}},
       .paysInBrowser = true},
      // A user created by the administrator: the table puts the user, as read back, first.
      {.operation = "/zenmor.RootService/GetUser",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/contact/member_list"),
       .dialogs = {{.field = QStringLiteral("admin_create_user_fab"),
                    .dialog = QStringLiteral("createUserDialog"),
                    .onPage = true},
                   {.field = QStringLiteral("createUserName"), .dialog = {}, .typed = QStringLiteral("Nina")},
                   {.field = QStringLiteral("createUserEmail"),
                    .dialog = {},
                    .typed = QStringLiteral("nina%1@zenmor.test")},
                   {QStringLiteral("saveButton"), QString()}}},
      // A workspace's plan set from its edit, then saved: the row takes the plan as read back.
      {.operation = "/zenmor.BillingService/GetPlan",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/admin/workspace_list"),
       .dialogs = adminWorkspaceEdit(
           {{QStringLiteral("wsPlanPickButton"), QStringLiteral("wsPlanPickerDialog")},
            {QStringLiteral("wsList"), QString(), QLatin1String(test::FakeBilling::basicPlanId)},
            {QStringLiteral("dialogSaveButton"), QString()}}),
       .givenOperation = "/zenmor.WorkspaceService/ListPaginatedRoot",
       .given = withoutPlans},
      // A workspace's balance topped up from its edit: the edit and the row show the balance read back.
      {.operation = "/zenmor.BillingService/GetBalance",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/admin/workspace_list"),
       .dialogs = adminWorkspaceEdit(
           {{QStringLiteral("wsTopUpButton"), QStringLiteral("wsBalanceEditDialog")},
            {.field = QStringLiteral("wsBalanceAmountField"), .dialog = {}, .typed = QStringLiteral("250")},
            {QStringLiteral("dialogSaveButton"), QString()}})},
      // A picture picked as the member's own avatar in the profile, and as a user's by the administrator in
      // the user's edit: the upload that follows changes the account's picture.
      {.operation = "/zenmor.UserService/GetCurrentUser",
       .opener = Opener::member,
       .route = QStringLiteral("/app/tools/talvex-converter"),
       .dialogs = {kProfile, {QStringLiteral("profileAvatarUpload"), QString()}},
       .picksPicture = true},
      {.operation = "/zenmor.RootService/ListUsers",
       .opener = Opener::admin,
       .route = QStringLiteral("/app/contact/member_list"),
       .dialogs = {{QStringLiteral("name"), QStringLiteral("editUserDialog")},
                   {QStringLiteral("editUserAvatarUpload"), QString()}},
       .picksPicture = true},
  };
  return rows;
}

// The operations of the protocol without a row of their own, each with the reason. An operation whose
// answer reaches a screen has a row; one that is still to get it is listed as waiting for it, so that the
// gap is named here rather than unseen.
struct NoRow {
  const char* reason;
  std::vector<std::string> operations;  // without the "/zenmor." of their paths
};

const std::vector<NoRow>& operationsWithoutRows() {
  static const std::vector<NoRow> reasons = {
      {"a write: the screens show their own text of its success or failure, not the answer's message",
       {"AuthService/VerifyEmail",
        "AuthService/ResendVerificationEmail",
        "AuthService/RequestPasswordReset",
        "AuthService/Logout",
        "AuthService/LogoutWs",
        "BillingService/CreatePlan",
        "BillingService/UpdatePlan",
        "BillingService/ActivatePlan",
        "BillingService/DeActivatePlan",
        "BillingService/DeletePlan",
        "BillingService/EnableAutoRenew",
        "BillingService/DisableAutoRenew",
        "BillingService/Subscribe",
        "BillingService/TopUp",
        "BillingService/TopDown",
        "DocumentsService/Unlink",
        "DocumentsService/Delete",
        "IssuesService/ResolveIssue",
        "IssuesService/DeleteIssueResolution",
        "IssuesService/WithdrawIssue",
        "IssuesService/DeleteIssue",
        "IssuesService/DeleteIssueComment",
        "IssuesService/CreateIssue",
        "NotificationsService/MarkNotificationRead",
        "NotificationsService/MarkAllNotificationsRead",
        "NotificationsService/RegisterPushDevice",
        "NotificationsService/UnregisterPushDevice",
        "NotificationsService/CreateBroadcastTemplate",
        "NotificationsService/UpdateBroadcastTemplate",
        "NotificationsService/CreateBroadcast",
        "NotificationsService/CancelBroadcast",
        "OrgsService/Create",
        "OrgsService/FetchCreate",
        "OrgsService/Update",
        "OrgsService/Delete",
        "OrgsService/CreateBranch",
        "OrgsService/UpdateBranch",
        "OrgsService/DeleteBranch",
        "OrgsService/CreateBankAccount",
        "OrgsService/UpdateBankAccount",
        "OrgsService/DeleteBankAccount",
        "OrgsService/CreatePhone",
        "OrgsService/UpdatePhone",
        "OrgsService/DeletePhone",
        "OrgsService/CreateEmail",
        "OrgsService/UpdateEmail",
        "OrgsService/DeleteEmail",
        "OrgsService/FetchUpdate",
        "RootService/ChangePasswordAdmin",
        "RootService/BlockUsersArray",
        "RootService/UnblockUsersArray",
        "RootService/DeleteUsersArray",
        "RootService/DeleteUserAvatar",
        "TalvexService/DeleteConversion",
        "UnitsService/CreateJSON",
        "UnitsService/Update",
        "UnitsService/Delete",
        "UnitsService/Create",
        "UserService/UpdateName",
        "UserService/BlockSelf",
        "UserService/ChangePassword",
        "UserService/DeleteAvatar",
        "WorkspaceService/Disconnect",
        "WorkspaceService/AddMemberByEmail",
        "WorkspaceService/UpdateMemberACL",
        "WorkspaceService/TransferOwnership",
        "WorkspaceService/RemoveMember",
        "WorkspaceService/Update",
        "WorkspaceService/Activate",
        "WorkspaceService/DeActivate",
        "WorkspaceService/SetDelete",
        "WorkspaceService/UnDelete",
        "WorkspaceService/Delete",
        "WorkspaceService/CreateInvite",
        "WorkspaceService/DeactivateInvite",
        "WsOrgsService/Update",
        "WsOrgsService/Delete",
        "WsOrgsService/CreateBranch",
        "WsOrgsService/UpdateBranch",
        "WsOrgsService/DeleteBranch",
        "WsOrgsService/CreateBankAccount",
        "WsOrgsService/UpdateBankAccount",
        "WsOrgsService/DeleteBankAccount",
        "WsOrgsService/CreatePhone",
        "WsOrgsService/UpdatePhone",
        "WsOrgsService/DeletePhone",
        "WsOrgsService/CreateEmail",
        "WsOrgsService/UpdateEmail",
        "WsOrgsService/DeleteEmail",
        "WsOrgsService/CopyGlobal",
        "WsProductsService/Update",
        "WsProductsService/UpdateUnits",
        "WsProductsService/SetActive",
        "WsProductsService/Delete",
        "WsProductsService/DeleteAnalog",
        "WsProductsService/CreateAnalog",
        "WsStocksService/CreateStock",
        "WsStocksService/UpdateStock",
        "WsStocksService/MoveStock",
        "WsStocksService/DeleteStock",
        "WsStocksService/BlockStock",
        "WsStocksService/UnblockStock",
        "WsStocksService/CreateJournalEntry",
        "WsStocksService/DeleteJournalEntry",
        "WsStocksService/StornoJournalEntry",
        "WsSupplyPlansService/Create",
        "WsSupplyPlansService/Update",
        "WsSupplyPlansService/CreateSubstitution",
        "WsSupplyPlansService/CancelSubstitution",
        "WsUnitsService/Create",
        "WsUnitsService/CreateJSON",
        "WsUnitsService/Update",
        "WsUnitsService/Delete"}},
      {"a write answered with the id of what it made or changed, which the screens do not show",
       {"RootService/CreateUser", "RootService/UpdateUser", "RootService/BlockUser",
        "RootService/UnblockUser", "RootService/DeleteUser", "WsProductsService/Create"}},
      {"a payment's confirmation token and id: the token goes, percent-encoded, into the address the browser "
       "opens for the payment, the id into its checks; nothing of it is shown",
       {"BillingService/CreateYooKassaPayment"}},
      {"sign-in and workspace tokens, or the address of an outside sign-in the browser opens: nothing of "
       "it is shown",
       {"AuthService/Login", "AuthService/Register", "AuthService/RefreshToken",
        "AuthService/ValidAccessToken", "AuthService/OAuthStart", "AuthService/OAuthComplete",
        "WorkspaceService/CreateAndConnect", "WorkspaceService/Connect", "WorkspaceService/ConnectByInvite"}},
      {"ids only, for the select-all of a list: the rows' texts come from the list's own operation, which "
       "has a row",
       {"OrgsService/ListINNs", "UnitsService/ListID", "WsProductsService/ListIDs",
        "WsStocksService/ListJournalIDs", "WsUnitsService/ListID", "WorkspaceService/ListAllIDs",
        "RootService/ListUserIds"}},
      {"an upload: the answer is the new picture's id; the picture shown comes through DownloadAvatar's "
       "rows",
       {"UserService/UploadAvatar", "RootService/UploadUserAvatar"}},
      {"a download saved to a file the user picks: its bytes are written as they came, never parsed or "
       "shown; its file name is only the save dialog's suggestion, made plain, when the conversion has none",
       {"TalvexService/DownloadSource", "TalvexService/DownloadResult"}},
      {"a conversion: its result's bytes saved as they came to a file the user picks, never parsed or shown; "
       "the result's file name is only the save dialog's suggestion, made plain; the history shown after it "
       "is ListConversions' answer, which has a row",
       {"TalvexService/Convert"}},
      {"a batch over the selected rows: the screen shows its own text with the counts the answer gives "
       "(done, failed), never the answer's texts",
       {"BillingService/ActivatePlanBatch", "BillingService/DeActivatePlanBatch",
        "BillingService/DeletePlanBatch", "OrgsService/DeleteBatch", "UnitsService/DeleteBatch",
        "WsUnitsService/DeleteBatch", "WsProductsService/SetActiveBatch", "WsProductsService/DeleteBatch",
        "WsSupplyPlansService/DeleteBatch", "WsStocksService/DeleteJournalBatch"}},
      {"a stock operation or an import from a file: the screen shows its own text with the counts the answer "
       "gives (done, failed), never the answer's texts",
       {"WsStocksService/MoveProduct", "WsStocksService/InventoryStock", "WsProductsService/CreateCSV",
        "WsSupplyPlansService/CreateCSV"}},
      {"the legal documents' ids and versions go back with a sign-up as its acceptance: nothing of the "
       "bundle is shown",
       {"LegalService/GetCurrentBundle"}},
      {"the selected units read whole to be written as JSON to a file the user picks: never shown",
       {"UnitsService/GetBatch", "WsUnitsService/GetBatch"}},
  };
  return reasons;
}

// Gives every picture id of the message a new content id (64 hex digits), `round` telling the runs apart;
// the new ids go into `renewed`.
void renewPictureIds(google::protobuf::Message& message, int round, std::set<std::string>* renewed) {
  const google::protobuf::Reflection* reflection = message.GetReflection();
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  reflection->ListFields(message, &fields);
  for (const google::protobuf::FieldDescriptor* field : fields) {
    if (field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) {
      if (field->is_repeated()) {
        for (int i = 0; i < reflection->FieldSize(message, field); ++i)
          renewPictureIds(*reflection->MutableRepeatedMessage(&message, field, i), round, renewed);
      } else {
        renewPictureIds(*reflection->MutableMessage(&message, field), round, renewed);
      }
    } else if (field->name() == "avatar_id" && !field->is_repeated() &&
               !reflection->GetString(message, field).empty()) {
      const QByteArray seed =
          QByteArray::fromStdString(reflection->GetString(message, field)) + '/' + QByteArray::number(round);
      const std::string id = QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().toStdString();
      reflection->SetString(&message, field, id);
      renewed->insert(id);
    }
  }
}

// The route, and the dialogs opened over it (a click that opens none by what it clicks).
std::string placeName(const SweepRow& row) {
  std::string place = row.route.toStdString();
  for (const DialogStep& step : row.dialogs)
    place += " > " + (step.dialog.isEmpty() ? step.field : step.dialog).toStdString();
  if (!row.documentsAs.first.empty()) place += " (" + row.documentsAs.first + ")";
  if (row.picksPicture) place += " (a picked picture)";
  return place;
}

// The places the sweep leaves a screen for, per opener: the first, or the second when the screen left is
// the first.
QStringList neutralRoutes(Opener opener) {
  switch (opener) {
    case Opener::memberInWorkspace:
      return {QStringLiteral("/app/ws/units"), QStringLiteral("/app/ws/orgs")};
    case Opener::member:
      return {QStringLiteral("/app/tools/talvex-converter"), QStringLiteral("/app/issues/mine")};
    case Opener::admin:
    case Opener::root:
      return {QStringLiteral("/app/tools/talvex-converter"), QStringLiteral("/app/admin/tariffs")};
  }
  return {};
}

// One hostile answer: the shapes applied in order, at their sizes.
struct Shape {
  std::string name;
  std::vector<test::HostileShape> steps;
  test::HostileSizes sizes;
  // Rows appended to every list of the answer in their wire form (test::tinyRows), each as small as its
  // type allows: millions of them within the receive limit, which the program must not parse, keep or
  // show beyond its lists' bounds.
  int tinyRows = 0;
};

// The type of the answers of the method at `path` ("/zenmor.X/Op").
const google::protobuf::Descriptor* answerTypeOf(const std::string& path) {
  std::string name = path.substr(1);
  std::replace(name.begin(), name.end(), '/', '.');
  const google::protobuf::MethodDescriptor* method =
      google::protobuf::DescriptorPool::generated_pool()->FindMethodByName(name);
  return method ? method->output_type() : nullptr;
}

// The shapes that fill texts and pictures (and may be limited to a row's content fields).
bool isContentShape(test::HostileShape shape) {
  switch (shape) {
    case test::HostileShape::manyRows:
    case test::HostileShape::endlessPages:
    case test::HostileShape::limits:
      return false;
    default:
      return true;
  }
}

// The known failures of the long form's answer of millions of tiny rows alone, by operation: the places that
// keep and show the whole of a list no count names, and those whose answers of some 45 MB, made and decoded
// for seconds each in the sanitized tree, keep coming while the place waits (the window answering).
const char* tinyRowsWaitsFor(const std::string& operation) {
  static const char* const wholeList =
      "the place's own bound on a list no count names: it keeps and shows all of the 200,000 rows a list "
      "keeps (a stock's balances 2.1 s, an issue's thread 132-134 MiB)";
  static const char* const slowAnswers =
      "answers of some 45 MB that take seconds each to make and to decode in the sanitized tree: the place "
      "waits for several (the registry's seven organisations, a refresh of the selected, the notices polled "
      "every 5 s), its CPU time and its requests adding up while the window answers (held at most 0.4 s)";
  for (const char* whole : {"/zenmor.WsStocksService/GetStockBalances", "/zenmor.IssuesService/GetIssue"})
    if (operation.rfind(whole, 0) == 0) return wholeList;
  for (const char* slow : {"/zenmor.OrgsService/Get", "/zenmor.OrgsService/FetchUpdateBatch",
                           "/zenmor.NotificationsService/ListNotifications"})
    if (operation == slow) return slowAnswers;
  return nullptr;
}

// The tiny rows the short form's answer of rows carries besides its copies of the service's own: ten
// times them, enough that every page asked for is cut on the wire, few enough for the test command's
// time and for the places that show a whole list no count names (a report: 100,000 tiny rows held its
// window 2.1-2.4 s and grew the heap by 140-166 MiB in the sanitized tree).
constexpr int kShortFormTinyRows = 20000;

// The short form: every shape, in two answers, each row given both. The texts: every string field a head
// that passes the bounds of lines, controls and marks in its first thousand characters, then short lines,
// controls and marks, markup and a long line (128 KB in all: 116,000 characters, past the longest text a
// screen takes whole, 100,000, and each part past its own bound), every number and time at its limit,
// every picture a progressive JPEG; the rows: every list 2,000 rows on pages that never end, and
// kShortFormTinyRows tiny rows after them, every string field a key-like word, every picture a GIF whose
// screen dwarfs its frame. The long form: each shape on its own at full size, and 3,000,000 tiny rows in
// every list.
std::vector<Shape> shapesOf(Form form) {
  using test::HostileShape;
  if (form == Form::shortForm) {
    test::HostileSizes light;
    light.textBytes = 128 * 1024;
    light.markupBytes = 128 * 1024;
    light.rows = 2000;
    light.answerBytes = 8u << 20;
    return {
        {"texts", {HostileShape::mixedText, HostileShape::limits, HostileShape::pictures}, light},
        {"rows",
         {HostileShape::manyRows, HostileShape::endlessPages, HostileShape::keyLike, HostileShape::gifScreen},
         light,
         kShortFormTinyRows}};
  }
  std::vector<Shape> shapes;
  for (auto shape :
       {HostileShape::longText, HostileShape::markup, HostileShape::shortLines, HostileShape::bidiMarks,
        HostileShape::keyLike, HostileShape::limits, HostileShape::manyRows, HostileShape::endlessPages,
        HostileShape::pictures, HostileShape::gifScreen})
    shapes.push_back({test::shapeName(shape), {shape}, {}});
  shapes.push_back({"tinyRows", {}, {}, 3000000});
  return shapes;
}

// The picture a row that picks one picks in the shape: the GIF of a screen of 8000 x 4000 around one
// pixel where the shape's answers carry that one, else a progressive JPEG of 1,000 scans over 4000 x 3000
// pixels (seconds of decoding: ten times the scans an outside picture may have, fifteen times the scans'
// pixels). Each is made once.
std::pair<QString, QByteArray> pickedPicture(const Shape& shape) {
  if (std::find(shape.steps.begin(), shape.steps.end(), test::HostileShape::gifScreen) != shape.steps.end()) {
    static const QByteArray gif = test::gifScreenDwarfingItsImage({8000, 4000});
    return {QStringLiteral("screen.gif"), gif};
  }
  static const QByteArray jpeg = test::progressiveJpeg(QSize(4000, 3000), 1000);
  return {QStringLiteral("photo.jpg"), jpeg};
}

// The bound of the interface thread's CPU time: a second, times the project's factor for the sanitizers'
// own checks (test::kHostileBoundMs is five seconds in the plain tree, fifteen in the sanitized one).
constexpr qint64 kCpuBoundMs = 1000 * test::kHostileBoundMs / 5000;
// What the heap may grow by while a screen shows a hostile answer: about twice the most a row needs (an
// organisation's edit over its list of texts, 39 MiB in the short form; 65 MiB the worst of the long
// form when last measured), so that a screen that keeps copies of what it shows is caught.
constexpr qint64 kHeapBound = 128ll << 20;
// The requests of the operation while its screen opens and settles: the first page and, at most, a few
// that fill the screen; pages that never end must not be read on and on.
constexpr int kCallBound = 6;

struct Measure {
  qint64 cpuMs = 0;
  // The longest the window went without answering while the place opened, by the wall clock: work
  // that waits (for a lock, a decoder) holds the window without costing the interface thread's CPU.
  qint64 heldMs = 0;
  // The same while the place closed: its dialogs closed, its route left.
  qint64 closeCpuMs = 0;
  qint64 closeHeldMs = 0;
  qint64 heapBytes = 0;
  int calls = 0;
  int callsAfterLeaving = 0;
  bool opened = false;
  // A picture is asked for once: a row of pictures may ask once for each picture its list names.
  int callBound = kCallBound;
  // The shown widgets that hold more than the bounded place gives, once the place has opened.
  std::vector<test::ShownTextBreach> shownText;

  bool withinTime() const {
    return cpuMs <= kCpuBoundMs && heldMs <= kCpuBoundMs && closeCpuMs <= kCpuBoundMs &&
           closeHeldMs <= kCpuBoundMs;
  }
};

class AnswerSweep : public test::ScreenStepsTest, public ::testing::WithParamInterface<Opener> {
 protected:
  AnswerSweep() : ScreenStepsTest({.locale = QStringLiteral("en-US"), .demo = true}) {}

  void start() {
    startAs(GetParam());
    go(neutralRoutes(GetParam()).front());
  }

  // Clicks the row's widgets of the page, each waited for and settled. False when one is not there.
  bool clickOnPage(const SweepRow& row) {
    QWidget* page = NavigationService::navigatorKey().currentPage();
    for (const QString& name : row.pageClicks) {
      QWidget* widget = nullptr;
      if (!page || !test::waitUntil([&] { return (widget = page->findChild<QWidget*>(name)) != nullptr; })) {
        ADD_FAILURE() << "no " << name.toStdString() << " to click on the page";
        return false;
      }
      test::click(widget);
      settle();
    }
    return true;
  }

  // The browser's stand-in: the payment whose page it opens is paid. The page's address carries the
  // payment's confirmation token, which the service makes from the payment's id.
  void payInBrowser() {
    UrlService::setOpenerForTesting([this](const QUrl& url, UrlService::LaunchMode) {
      const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
      if (!token.startsWith(u"ct-")) return false;
      backend.state().area<test::FakeBilling>().setPaymentStatus(token.mid(3).toStdString(), "succeeded");
      return true;
    });
  }

  // The file dialogs' stand-in that picks the row's file, when the row picks one: its own, or the
  // shape's picture.
  static std::shared_ptr<test::FileDialogsDouble> pickOnOpen(const SweepRow& row, const Shape& shape) {
    std::pair<QString, QByteArray> file = row.picked;
    if (row.picksPicture) file = pickedPicture(shape);
    if (file.first.isEmpty()) return nullptr;
    std::shared_ptr<test::FileDialogsDouble> dialogs = test::FileDialogsDouble::install();
    dialogs->picked = {std::make_shared<test::BytesPickedFile>(file.first, file.second)};
    return dialogs;
  }

  int callsSince(std::size_t mark, const std::string& path) const {
    const std::vector<test::FakeCall> all = backend.calls();
    int count = 0;
    for (std::size_t i = mark; i < all.size(); ++i) count += all[i].path == path ? 1 : 0;
    return count;
  }

  // The place the sweep leaves the row's route for.
  static QString awayFrom(const SweepRow& row) {
    const QStringList neutral = neutralRoutes(row.opener);
    return neutral.front() == row.route ? neutral.back() : neutral.front();
  }

  // The row's widgets of the page clicked on its route (its filters set before its runs, and set back
  // after them), outside the measure.
  void clickOnRoute(const SweepRow& row) {
    if (row.pageClicks.isEmpty()) return;
    if (go(row.route)) clickOnPage(row);
    go(awayFrom(row));
  }

  // Every call recorded has been answered.
  bool quietNow() const {
    for (const test::FakeCall& call : backend.calls())
      if (!call.endedAt) return false;
    return true;
  }

  // Whether a preview still shows its spinner while its document is read.
  bool loadingSpinnerShown() const {
    for (const char* name : {"documentPreviewSpinner", "archivePreviewSpinner"})
      if (test::shownWidget(window, QLatin1String(name))) return true;
    return false;
  }

  // Closes the messages shown, as the user closes them: one shown at the end of a row is the row's, and
  // the net holds it to its bounds there, not again at the rows after it.
  void closeMessages() {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QWidget* close : top->findChildren<QWidget*>(QStringLiteral("appSnackbarClose")))
        if (close->isVisible()) test::click(close);
  }

  // Opens the row's route with its operation answered in the shape, measures, and leaves. With `only`,
  // the texts and pictures go into those fields alone (the rows and pages of a combined shape stay); a
  // shape of one step is limited to them whatever it is.
  Measure sweep(const SweepRow& row, const Shape& shape, std::vector<std::string>* changed,
                std::optional<std::set<std::string>> only = std::nullopt) {
    const QString away = awayFrom(row);
    if (row.prepare) row.prepare(backend.state(), seed);
    const std::vector<DialogStep> steps = stepsOfRun(row.dialogs, ++_runs);
    auto fields = std::make_shared<std::set<std::string>>();
    auto fieldsMutex = std::make_shared<std::mutex>();
    const std::string document = row.document ? row.document().toStdString() : std::string();
    backend.setResponseMutator(
        row.operation, [shape, only, contentFields = row.contentFields, document, fields, fieldsMutex](
                           google::protobuf::Message& answer, const test::FakeCall&) {
          for (test::HostileShape step : shape.steps) {
            const bool content = isContentShape(step);
            const std::set<std::string>* limit = only && (content || shape.steps.size() == 1) ? &*only
                                                 : content && !contentFields.empty()          ? &contentFields
                                                                                              : nullptr;
            const std::vector<std::string> names = test::makeHostile(answer, step, shape.sizes, limit);
            std::lock_guard lock(*fieldsMutex);
            fields->insert(names.begin(), names.end());
          }
          if (!document.empty()) setBytesFields(answer, document);
        });
    if (shape.tinyRows > 0) {
      backend.setResponseAppender(row.operation, [type = answerTypeOf(row.operation),
                                                  rows = shape.tinyRows](const test::FakeCall& call) {
        return type ? test::tinyRows(type, rows, "tiny" + std::to_string(call.order) + "-") : std::string();
      });
    }
    auto pictures = std::make_shared<std::set<std::string>>();
    if (!row.pictureList.empty()) {
      backend.setResponseMutator(row.pictureList,
                                 [round = ++_pictureRounds, pictures, fieldsMutex](
                                     google::protobuf::Message& answer, const test::FakeCall&) {
                                   std::lock_guard lock(*fieldsMutex);
                                   renewPictureIds(answer, round, pictures.get());
                                 });
    }
    if (!row.documentsAs.first.empty()) {
      backend.setResponseMutator(
          kDocumentsList, [as = row.documentsAs](google::protobuf::Message& answer, const test::FakeCall&) {
            for (zenmor::DocumentMessage& document :
                 *static_cast<zenmor::ListDocumentsResponse&>(answer).mutable_documents()) {
              document.set_filename(as.first);
              document.set_content_type(as.second);
            }
          });
      backend.setResponseMutator(
          kIssueAnswer, [as = row.documentsAs](google::protobuf::Message& answer, const test::FakeCall&) {
            nameIssueFiles(answer, as);
          });
    }
    if (row.given) {
      backend.setResponseMutator(row.givenOperation, row.given);
    }
    if (row.pickFirstStocks)
      WsReportsController::setStockPickersForTesting(std::make_shared<FirstStockPickers>());
    if (row.paysInBrowser) payInBrowser();
    const std::shared_ptr<test::FileDialogsDouble> fileDialogs = pickOnOpen(row, shape);
    Measure measure;
    if (row.callBound > 0) measure.callBound = row.callBound;
    // The record of calls is the run's own: every wait for the program to go quiet reads it through.
    if (quietNow()) backend.clearCalls();
    const std::size_t mark = backend.calls().size();
    const qint64 heapBefore = test::heapInUse();
    qint64 cpuBefore = test::threadCpuMs();
    _held.restart();
    measure.opened = go(row.route);
    std::vector<QPointer<AppModalDialog>> shown;
    if (measure.opened && !row.dialogs.empty()) {
      cpuBefore = test::threadCpuMs();
      _held.restart();
      measure.opened = openDialogs(steps, &shown);
    }
    // Some places ask a moment after they open (a search field's pause, a dialog's poll): the answer is
    // waited for.
    if (callsSince(mark, row.operation) == 0 &&
        test::waitUntil([&] { return callsSince(mark, row.operation) > 0; }, 5s)) {
      settle();
    }
    // A document is read off the interface thread while its preview shows a spinner: the preview is
    // measured once the document is shown.
    if (measure.opened && loadingSpinnerShown()) {
      measure.opened = test::waitUntil([&] { return !loadingSpinnerShown(); }, 60s);
      if (!measure.opened) ADD_FAILURE() << "the document was still loading after 60 s";
      settle();
    }
    measure.cpuMs = test::threadCpuMs() - cpuBefore;
    measure.heldMs = _held.longestMs();
    measure.heapBytes = test::heapInUse() - heapBefore;
    measure.calls = callsSince(mark, row.operation);
    if (!row.pictureList.empty()) {
      std::lock_guard lock(*fieldsMutex);
      measure.callBound = std::max<int>(1, int(pictures->size()));
    }
    measure.shownText = test::shownTextBreaches();
    // A screen may read its list again once its dialog has closed: what counts is what comes after it
    // has been left.
    const qint64 closeBefore = test::threadCpuMs();
    _held.restart();
    closeDialogs(shown);
    // The requests after leaving count from the moment the route is left, its page going as the next
    // one opens, for a second.
    const std::size_t left = backend.calls().size();
    QElapsedTimer sinceLeft;
    sinceLeft.start();
    go(away);
    measure.closeCpuMs = test::threadCpuMs() - closeBefore;
    measure.closeHeldMs = _held.longestMs();
    WsReportsController::setStockPickersForTesting(nullptr);
    backend.clearResponseMutator(row.operation);
    backend.clearResponseAppender(row.operation);
    if (!row.pictureList.empty()) backend.clearResponseMutator(row.pictureList);
    if (!row.documentsAs.first.empty()) {
      backend.clearResponseMutator(kDocumentsList);
      backend.clearResponseMutator(kIssueAnswer);
    }
    if (row.given) backend.clearResponseMutator(row.givenOperation);
    if (fileDialogs) FileDialogs::setSharedForTesting(nullptr);
    if (row.paysInBrowser) UrlService::setOpenerForTesting({});
    const std::chrono::milliseconds afterLeaving = sweepForm() == Form::longForm ? 3s : 1s;
    test::processEventsFor(std::max(0ms, afterLeaving - std::chrono::milliseconds(sinceLeft.elapsed())));
    measure.callsAfterLeaving = callsSince(left, row.operation);
    closeMessages();
    if (changed) {
      std::lock_guard lock(*fieldsMutex);
      changed->assign(fields->begin(), fields->end());
    }
    return measure;
  }

  // What alone costs more than the bound: the rows and pages of a combined shape without its texts, then
  // each field (at most `kProbes` are tried).
  std::string costlyFields(const SweepRow& row, const Shape& shape, const std::vector<std::string>& fields) {
    const int probes = sweepForm() == Form::longForm ? 24 : 6;
    std::ostringstream costly;
    if (shape.steps.size() > 1) {
      const Measure bare = sweep(row, shape, nullptr, std::set<std::string>());
      if (bare.cpuMs > kCpuBoundMs) costly << " the rows and pages alone (" << bare.cpuMs << " ms)";
    }
    int tried = 0;
    for (const std::string& field : fields) {
      if (++tried > probes) {
        costly << " (" << fields.size() - probes << " more untried)";
        break;
      }
      const Measure alone = sweep(row, shape, nullptr, std::set<std::string>{field});
      if (alone.cpuMs > kCpuBoundMs) costly << " " << field << " (" << alone.cpuMs << " ms)";
    }
    return costly.str();
  }

  void discover() {
    const QStringList routes = {QStringLiteral("/app/workspace/list"),
                                QStringLiteral("/app/notifications"),
                                QStringLiteral("/app/issues/mine"),
                                QStringLiteral("/app/ws/warehouses"),
                                QStringLiteral("/app/ws/supply-plans"),
                                QStringLiteral("/app/ws/reports"),
                                QStringLiteral("/app/ws/journal"),
                                QStringLiteral("/app/ws/users"),
                                QStringLiteral("/app/ws/orgs"),
                                QStringLiteral("/app/ws/units"),
                                QStringLiteral("/app/ws/products"),
                                QStringLiteral("/app/ws/admin/users"),
                                QStringLiteral("/app/ws/admin/billing"),
                                QStringLiteral("/app/ws/admin/invitations"),
                                QStringLiteral("/app/ws/admin/config"),
                                QStringLiteral("/app/contact/member_list"),
                                QStringLiteral("/app/contact/org_list"),
                                QStringLiteral("/app/admin/unit_list"),
                                QStringLiteral("/app/admin/workspace_list"),
                                QStringLiteral("/app/admin/tariffs"),
                                QStringLiteral("/app/admin/issues"),
                                QStringLiteral("/app/admin/broadcasts"),
                                QStringLiteral("/app/admin/broadcast-templates"),
                                QStringLiteral("/app/admin/inbox"),
                                QStringLiteral("/app/tools/talvex-converter")};
    const QString only = qEnvironmentVariable("ZENMOR_SWEEP_ONLY");
    for (const QString& route : routes) {
      if (!only.isEmpty() && !route.contains(only)) continue;
      const std::size_t mark = backend.calls().size();
      const bool opened = go(route);
      std::set<std::string> paths;
      const std::vector<test::FakeCall> all = backend.calls();
      for (std::size_t i = mark; i < all.size(); ++i) paths.insert(all[i].path);
      std::cout << "discover " << openerName(GetParam()) << " " << route.toStdString()
                << (opened && NavigationService::navigatorKey().currentRoute() == route ? ""
                                                                                        : " (not opened)")
                << ":";
      for (const std::string& path : paths) std::cout << " " << path;
      // The fields of its table: where a dialog's row is clicked.
      if (const GenericTable* table = test::shownTable(NavigationService::navigatorKey().currentPage())) {
        std::cout << "; table fields:";
        for (const auto& column : table->props().columns) std::cout << " " << column.field.toStdString();
      }
      std::cout << std::endl;
    }
    for (const SweepRow& row : sweepRows()) {
      if (row.opener != GetParam() || row.dialogs.empty()) continue;
      if (!only.isEmpty() && !QString::fromStdString(row.operation + " " + placeName(row)).contains(only))
        continue;
      go(row.route);
      clickOnPage(row);  // the filters the row's dialogs open behind
      if (row.pickFirstStocks)
        WsReportsController::setStockPickersForTesting(std::make_shared<FirstStockPickers>());
      if (row.paysInBrowser) payInBrowser();
      const std::shared_ptr<test::FileDialogsDouble> fileDialogs =
          pickOnOpen(row, shapesOf(Form::shortForm).front());
      const std::size_t mark = backend.calls().size();
      std::vector<QPointer<AppModalDialog>> shown;
      const bool opened = openDialogs(stepsOfRun(row.dialogs, 0), &shown);
      test::processEventsFor(3500ms);
      WsReportsController::setStockPickersForTesting(nullptr);
      if (row.paysInBrowser) UrlService::setOpenerForTesting({});
      if (fileDialogs) FileDialogs::setSharedForTesting(nullptr);
      std::set<std::string> paths;
      const std::vector<test::FakeCall> all = backend.calls();
      for (std::size_t i = mark; i < all.size(); ++i) paths.insert(all[i].path);
      closeDialogs(shown);
      clickOnPage(row);  // and back as they were
      std::cout << "discover " << openerName(GetParam()) << " " << placeName(row)
                << (opened ? "" : " (not opened)") << ":";
      for (const std::string& path : paths) std::cout << " " << path;
      std::cout << std::endl;
    }
  }

  // The row in the shape, measured and held to its bounds (a known failure reported, failing nothing).
  void sweepAndCheck(const SweepRow& row, const Shape& shape, Form form) {
    SCOPED_TRACE(row.operation + " on " + placeName(row) + ", " + shape.name);
    std::vector<std::string> fields;
    const auto rowStart = std::chrono::steady_clock::now();
    Measure measure = sweep(row, shape, &fields);
    const char* waitsFor = row.waitsFor                                ? row.waitsFor
                           : form != Form::longForm                    ? nullptr
                           : row.longFormWaitsFor                      ? row.longFormWaitsFor
                           : shape.tinyRows > 0 && shape.steps.empty() ? tinyRowsWaitsFor(row.operation)
                                                                       : nullptr;
    // A fault costs its time every run; a busy machine now and then makes one open slow. A time over
    // the bound is measured once more, and the smaller of each counts (a known failure's figures are
    // reported as they came: they fail nothing).
    if (!measure.withinTime() && !waitsFor) {
      const Measure again = sweep(row, shape, nullptr);
      std::cout << "  over the bound: " << measure.cpuMs << " ms (held " << measure.heldMs << " ms), close "
                << measure.closeCpuMs << " ms (held " << measure.closeHeldMs << " ms); once more "
                << again.cpuMs << " ms (held " << again.heldMs << " ms), close " << again.closeCpuMs
                << " ms (held " << again.closeHeldMs << " ms)" << std::endl;
      measure.cpuMs = std::min(measure.cpuMs, again.cpuMs);
      measure.heldMs = std::min(measure.heldMs, again.heldMs);
      measure.closeCpuMs = std::min(measure.closeCpuMs, again.closeCpuMs);
      measure.closeHeldMs = std::min(measure.closeHeldMs, again.closeHeldMs);
    }
    const bool shownTextWithin = measure.shownText.empty();
    const bool within = measure.opened && measure.withinTime() && measure.heapBytes <= kHeapBound &&
                        measure.calls >= 1 && measure.calls <= measure.callBound &&
                        (row.polled || measure.callsAfterLeaving == 0) &&
                        (shownTextWithin || row.shownTextWaitsFor);
    std::cout << "sweep " << shape.name << " " << row.operation << " " << placeName(row) << ": "
              << measure.cpuMs << " ms (held " << measure.heldMs << " ms), close " << measure.closeCpuMs
              << " ms (held " << measure.closeHeldMs << " ms), heap +" << (measure.heapBytes >> 20)
              << " MiB, " << measure.calls << " calls, " << measure.callsAfterLeaving << " after leaving, "
              << fields.size() << " fields, " << measure.shownText.size() << " texts over the shown bounds"
              << (within ? "" : " OVER") << "; "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - rowStart)
                     .count()
              << " s in all" << std::endl;
    const std::string breaches = test::describeBreaches(measure.shownText);
    if (!shownTextWithin && (waitsFor || row.shownTextWaitsFor))
      std::cout << "  shown texts:" << breaches << std::endl;
    if (row.shownTextWaitsFor) {
      std::cout << (shownTextWithin
                        ? "  shown texts within their bounds in this run; marked as waiting for \""
                        : "  shown texts: known, wait for \"")
                << row.shownTextWaitsFor << "\"" << std::endl;
    }
    if (waitsFor) {
      std::cout << (within ? "  passes in this run; marked as waiting for \"" : "  known, waits for \"")
                << waitsFor << "\"" << std::endl;
      return;
    }
    EXPECT_TRUE(measure.opened) << "the route did not open";
    EXPECT_GE(measure.calls, 1) << "the route did not ask for the operation: the row is wrong";
    EXPECT_LE(measure.calls, measure.callBound) << "the screen read page after page";
    if (!row.polled) {
      EXPECT_EQ(measure.callsAfterLeaving, 0) << "requests after the screen was left";
    }
    EXPECT_LE(measure.heapBytes, kHeapBound);
    if (!row.shownTextWaitsFor) {
      EXPECT_TRUE(shownTextWithin) << "shown widgets hold more than the bounded place gives:" << breaches;
    }
    EXPECT_LE(measure.heldMs, kCpuBoundMs)
        << "the window did not answer for " << measure.heldMs << " ms while the place opened";
    EXPECT_LE(measure.closeCpuMs, kCpuBoundMs) << "closing the place held the interface thread";
    EXPECT_LE(measure.closeHeldMs, kCpuBoundMs)
        << "the window did not answer for " << measure.closeHeldMs << " ms while the place closed";
    if (measure.cpuMs > kCpuBoundMs) {
      // Trying the fields one by one takes a run each: the long form does it, the short one names
      // the fields the answer carried.
      std::ostringstream named;
      if (form == Form::longForm) {
        named << "; the fields that cost it:" << costlyFields(row, shape, fields);
      } else {
        named << "; the fields changed (ZENMOR_SWEEP=long tries them one by one):";
        for (const std::string& field : fields) named << " " << field;
      }
      ADD_FAILURE() << measure.cpuMs << " ms of the interface thread (bound " << kCpuBoundMs << " ms)"
                    << named.str();
    }
  }

 private:
  int _pictureRounds = 0;  // the runs whose pictures were given new ids
  int _runs = 0;           // the runs of rows so far
  test::HeldWindowWatch _held;
};

TEST_P(AnswerSweep, EveryAnswerThatReachesTheScreenStaysWithinItsBounds) {
  start();
  if (HasFatalFailure()) return;
  const Form form = sweepForm();
  if (form == Form::discover) {
    discover();
    return;
  }
  const QString onlyShape = qEnvironmentVariable("ZENMOR_SWEEP_SHAPE");
  const QString only = qEnvironmentVariable("ZENMOR_SWEEP_ONLY");
  // A row is given every shape before the next row runs: a row that changes demo data that a later row
  // opens is the last of its account's, with all its shapes.
  for (const SweepRow& row : sweepRows()) {
    if (row.opener != GetParam()) continue;
    if (!only.isEmpty() && !QString::fromStdString(row.operation + " " + placeName(row)).contains(only))
      continue;
    clickOnRoute(row);
    for (const Shape& shape : shapesOf(form)) {
      if (!onlyShape.isEmpty() && QString::fromStdString(shape.name) != onlyShape) continue;
      sweepAndCheck(row, shape, form);
    }
    clickOnRoute(row);  // the page as it was
  }
}

// Every operation of the protocol has a row or a reason, and a reason names an operation of the protocol
// that has no row (a row added later drops it from the reasons).
TEST(AnswerSweepReach, EveryOperationOfTheProtocolHasARowOrAReason) {
  std::set<std::string> rows;
  for (const SweepRow& row : sweepRows()) rows.insert(row.operation);
  std::map<std::string, std::string> reasons;
  for (const NoRow& group : operationsWithoutRows()) {
    for (const std::string& operation : group.operations) {
      const std::string path = "/zenmor." + operation;
      EXPECT_TRUE(reasons.emplace(path, group.reason).second) << path << " has two reasons";
      EXPECT_FALSE(rows.count(path)) << path << " has a row and a reason: drop the reason";
    }
  }
  std::set<std::string> protocol;
  for (const google::protobuf::FileDescriptor* file : protocolSchemaFiles()) {
    for (int s = 0; s < file->service_count(); ++s) {
      const google::protobuf::ServiceDescriptor* service = file->service(s);
      for (int m = 0; m < service->method_count(); ++m) {
        const std::string path = "/" + service->full_name() + "/" + service->method(m)->name();
        protocol.insert(path);
        EXPECT_TRUE(rows.count(path) || reasons.count(path)) << path << ": no row and no reason";
      }
    }
  }
  ASSERT_GT(protocol.size(), 200u) << "the protocol's schema files are linked";
  for (const std::string& path : rows)
    EXPECT_TRUE(protocol.count(path)) << "a row of " << path << ", not in the protocol";
  for (const auto& [path, reason] : reasons)
    EXPECT_TRUE(protocol.count(path)) << "a reason for " << path << ", not in the protocol";
  // The reasons of answers that are shown all begin so: shown, yet without a row.
  int shown = 0;
  for (const NoRow& group : operationsWithoutRows())
    if (std::string(group.reason).rfind("shown", 0) == 0) shown += int(group.operations.size());
  std::cout << "the protocol: " << protocol.size() << " operations, " << rows.size() << " with rows, "
            << reasons.size() << " with reasons (" << shown << " shown, without a row yet)" << std::endl;
}

std::string openerParamName(const ::testing::TestParamInfo<Opener>& info) {
  return openerName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Openers, AnswerSweep,
                         ::testing::Values(Opener::memberInWorkspace, Opener::member, Opener::admin,
                                           Opener::root),
                         openerParamName);

}  // namespace
