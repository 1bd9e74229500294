// Whatever bytes a PDF holds, its preview opens them in the renderer process and shows every page in
// sight as drawn or as not drawn, scrolls to the end and closes, while the interface thread stays within
// its bound at each step: the PDF library's work happens in the renderer, which is killed past its
// bounds. A page the renderer answered is the size asked for.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "helpers/widgets/documents/pdf_preview_view.h"
#include "support/fuzz_support.h"
#include "support/pdf_preview_fixture.h"

namespace {

void fail(const char* what, qint64 ms) {
  std::fprintf(stderr, "pdf preview: %s (%lld ms)\n", what, static_cast<long long>(ms));
  std::abort();
}

qint64 threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The interface thread's work for a step, whatever the document: a second, three under the sanitizers.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kStepMs = 3000;
#else
constexpr qint64 kStepMs = 1000;
#endif

bool settledInSight(const PdfPreviewView& view) {
  if (view.isUnreadable()) return true;
  if (!view.isOpened()) return false;
  // The page shown, and in one column the one after it, which is in sight or next to it.
  const int first = view.currentPage();
  const int last = std::min(first + (view.isContinuous() ? 2 : 1), view.pageCount());
  for (int page = first; page < last; ++page)
    if (view.pageState(page) == PdfPreviewView::PageState::waiting) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::ensureFuzzApplication();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // A wait for the renderer: its start, the document's opening and a page at its bound, and more.
  const int waitMs = int(PdfRenderProcess::kOpenBound.count() + 2 * PdfRenderProcess::kRequestBound.count());

  qint64 started = threadCpuMs();
  auto view = std::make_unique<PdfPreviewView>(bytes);
  view->resize(420, 560);
  view->grab();
  if (threadCpuMs() - started > kStepMs) fail("opening", threadCpuMs() - started);
  if (!test::settle([&] { return settledInSight(*view); }, std::chrono::milliseconds(waitMs)))
    fail("the pages in sight never settled", waitMs);

  started = threadCpuMs();
  view->grab();
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(bar->maximum());
  view->resize(300, 500);
  view->grab();
  if (threadCpuMs() - started > kStepMs) fail("scrolling and resizing", threadCpuMs() - started);
  test::settle([&] { return settledInSight(*view); }, std::chrono::milliseconds(waitMs));
  for (int page = 0; page < view->pageCount() && page < PdfPreviewView::kMaxContinuousPages; ++page) {
    const QImage image = view->pageImage(page);
    if (!image.isNull() && (image.width() > 8192 || image.height() > 8192)) fail("a page past the sizes", 0);
  }

  QElapsedTimer closing;
  closing.start();
  started = threadCpuMs();
  view.reset();
  QCoreApplication::processEvents();
  if (threadCpuMs() - started > kStepMs || closing.elapsed() > kStepMs) fail("closing", closing.elapsed());
  return 0;
}
