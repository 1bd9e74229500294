/*
 * Times the opening and closing of an archive preview in the calling thread's CPU time and turns
 * the figures into a test result. `timeArchivePreview` clicks, waits for the loaded list, grabs
 * the dialog and rejects it; `openedAndClosedWithin` checks `shown` before the figures, as an
 * early return leaves them unmeasured.
 */
#include "preview_timing.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <iostream>

#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "support/run_task.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

namespace test {

ArchivePreviewTimes timeArchivePreview(QWidget* window, QWidget* previewAction) {
  using namespace std::chrono_literals;
  ArchivePreviewTimes times;
  const qint64 started = threadCpuMs();
  click(previewAction);
  // Looked up while the preview still loads and holds few widgets: a search of the window's children
  // after the list is built would count the list's size as the test's own work.
  QPointer<AppModalDialog> dialog;
  QPointer<ArchivePreviewList> list;
  waitUntil(
      [&] {
        if (!dialog) dialog = shownDialog(window, QStringLiteral("documentPreviewDialog"));
        if (dialog && !list) list = dialog->findChild<ArchivePreviewList*>();
        return list != nullptr;
      },
      60s);
  if (!list) return times;
  // A list destroyed while loading ends the wait at once, and the check below returns early.
  waitUntil([&] { return !list || !list->loading(); }, 120s);
  if (!list || list->loading() || !dialog) return times;
  (void)dialog->grab();
  // Read after the grab, so that painting the dialog counts as part of opening.
  times.openMs = threadCpuMs() - started;
  times.entries = list->entries().size();
  times.shown = true;

  const qint64 closing = threadCpuMs();
  dialog->reject();
  // The QPointer turns null when the dialog is destroyed, so closing includes freeing its widgets,
  // beyond hiding it.
  waitUntil([&] { return dialog.isNull(); }, 600s);
  times.closeMs = threadCpuMs() - closing;
  return times;
}

::testing::AssertionResult openedAndClosedWithin(const ArchivePreviewTimes& times, qsizetype entries,
                                                 qint64 boundMs) {
  std::cout << "  " << times.entries << " entries: opened in " << times.openMs << " ms, closed in "
            << times.closeMs << " ms of the interface thread" << std::endl;
  if (!times.shown) return ::testing::AssertionFailure() << "the list never showed";
  if (times.entries != entries) return ::testing::AssertionFailure() << times.entries << " entries listed";
  // Each time must stay below the bound by itself: with 500, 499 and 499 pass, but 500 fails.
  if (times.openMs >= boundMs || times.closeMs >= boundMs)
    return ::testing::AssertionFailure() << "past " << boundMs << " ms";
  return ::testing::AssertionSuccess();
}

}  // namespace test
