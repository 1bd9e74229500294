// Whatever bytes arrive as an archive, its preview lists them, scrolls to the end of the list, opens the
// first text among them and closes, within a bound of the interface thread's work: the list is drawn
// as it comes into sight, and decoding and unpacking run off that thread. An archive that asks for a
// password is answered with Cancel and shows as locked. Each row's path is the entry's path as a name is
// shown on one line: its hidden characters marked, within the bounded place.
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "helpers/utils/document_preview.h"
#include "helpers/utils/shown_name.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "support/fuzz_support.h"
#include "support/run_task.h"
#include "support/thread_cpu.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "document preview archive: %s\n", what);
  std::abort();
}

// A second of the interface thread, scaled as the project scales timing bounds under the sanitizers.
constexpr qint64 kBoundMs = test::kHostileBoundMs / 5;

// The dialogs open over the host, newest last.
QList<AppModalDialog*> shownDialogs(QWidget* host) {
  QList<AppModalDialog*> shown;
  for (AppModalDialog* dialog : host->findChildren<AppModalDialog*>())
    if (dialog->isVisible()) shown.append(dialog);
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace std::chrono_literals;
  test::ensureFuzzApplication();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qint64 started = test::threadCpuMs();
  {
    auto host = std::make_unique<QWidget>();
    host->resize(700, 500);
    auto* layout = new QVBoxLayout(host.get());
    const QPointer<ArchivePreviewList> list =
        new ArchivePreviewList(QStringLiteral("archive.tar.gz"), QString(), bytes);
    layout->addWidget(list);
    host->show();
    // Decoded off the interface thread; a password is asked for and refused.
    test::waitUntil(
        [&] {
          if (const QList<AppModalDialog*> open = shownDialogs(host.get()); !open.isEmpty())
            open.last()->reject();
          return !list->loading();
        },
        60s);
    if (list->loading()) fail("the list never settled");
    if (list->needsPassword() && !list->error()) fail("locked without a word");
    (void)host->grab();

    if (auto* view = list->findChild<QAbstractItemView*>(QStringLiteral("archivePreviewScroll"))) {
      const QList<DocumentArchiveEntry>& entries = list->entries();
      if (view->model()->rowCount() != entries.size()) fail("a row for each entry");
      for (int row = 0; row < entries.size(); row += std::max<qsizetype>(1, entries.size() / 50)) {
        if (view->model()->index(row, 0).data().toString() != shownNameLine(entries[row].path))
          fail("a path shown past the bounded place");
      }
      QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
      QApplication::sendEvent(view, &end);
      (void)host->grab();
      for (int i = 0; i < entries.size(); ++i) {
        if (documentPreviewKind(entries[i].name()) != DocumentPreviewKind::text) continue;
        list->openEntry(i);
        DocumentPreviewView* preview = nullptr;
        test::waitUntil(
            [&] {
              preview = host->findChild<DocumentPreviewView*>();
              return preview && !preview->loading();
            },
            60s);
        if (!preview || preview->loading()) fail("the entry's preview never settled");
        (void)preview->window()->grab();
        break;
      }
    }
    for (AppModalDialog* dialog : shownDialogs(host.get())) dialog->reject();
  }
  test::processEventsFor(10ms);
  const qint64 spent = test::threadCpuMs() - started;
  if (spent > kBoundMs) {
    std::fprintf(stderr, "document preview archive: %lld ms of the interface thread\n",
                 static_cast<long long>(spent));
    fail("past the bound of the interface thread");
  }
  return 0;
}
