/*
 * Measures steps on the calling thread, waits on the event loop, builds renderer messages and
 * opens the PDF preview for tests. `open` starts the dialog, keeps its task in `tasks` and waits
 * through `settle` for the view; `TearDown` clears the renderer program override and closes the
 * dialog.
 */
#include "support/pdf_preview_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/documents/pdf_render_process.h"
#include "renderer/pdf_render_protocol.h"
#include "support/thread_cpu.h"

namespace test {

StepCost costOf(const std::function<void()>& step) {
  QElapsedTimer wall;
  wall.start();
  const qint64 cpu = threadCpuMs();
  step();
  return {threadCpuMs() - cpu, wall.elapsed()};
}

bool settle(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // Without the tick, a quiet event loop would block in WaitForMoreEvents and look at neither
  // `done` nor the deadline again.
  QTimer tick;
  tick.start(50);
  const QDeadlineTimer deadline(limit);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

// Three zero-padded digits keep a following digit out of the escape: byte 10 becomes \012. Quotes
// and percent signs are escaped too, so none ends the quoted format or starts a conversion.
QString printedToRenderer(const QByteArray& bytes) {
  QString format;
  for (const char c : bytes) format += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
  return QStringLiteral("printf '%1' >&%2").arg(format).arg(pdf_render::kSocketFile);
}

QByteArray openedAnswer(quint32 count, float width, float height) {
  QByteArray message = pdf_render::message(pdf_render::kOpened, {count});
  pdf_render::appendSize(message, width);
  pdf_render::appendSize(message, height);
  return message;
}

void PdfPreviewTest::SetUp() {
  DialogHostTest::SetUp();
  ASSERT_TRUE(runTask(Translator::changeLanguage(Language::english())));
}

void PdfPreviewTest::TearDown() {
  PdfRenderProcess::setProgramForTests({});
  if (QWidget* dialog = shownDialog(&window)) dialog->close();
  processEventsFor(std::chrono::milliseconds(20));
}

PdfPreviewView* PdfPreviewTest::open(QByteArray bytes, const QString& name) {
  auto loader = [bytes = std::move(bytes)]() -> QCoro::Task<QByteArray> { co_return bytes; };
  tasks.push_back(showDocumentBytesPreviewDialog(&window, name, loader));
  PdfPreviewView* view = nullptr;
  settle([&] {
    QWidget* dialog = shownDialog(&window);
    view = dialog ? dialog->findChild<PdfPreviewView*>(QStringLiteral("documentPreviewPdf")) : nullptr;
    return view && (view->isOpened() || view->isUnreadable());
  });
  // Null if the view did not appear within settle's limit; one still loading then is returned as
  // it is.
  return view;
}

}  // namespace test
