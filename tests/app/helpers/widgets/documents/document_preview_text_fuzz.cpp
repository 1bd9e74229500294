// Whatever bytes a text document holds, the preview's text view opens them, scrolls to their end and
// gives them back whole when copied: every line shape, line ends of every kind, support logs with
// their highlighter, runs of combining marks. Each character of the view's document stands for the
// character of the text at its place (a line end for a line end), apart from the view's own cuts of
// long lines, which fall between two characters as the user sees them, and the ellipsis that stands
// for the marks of a run past a label's bound. What the interface thread does of it (the view of the
// text made ready off that thread, as the preview makes it) stays within a bound.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "helpers/utils/bounded_text.h"
#include "helpers/utils/document_preview.h"
#include "helpers/utils/zenmor_log_format.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "support/fuzz_support.h"
#include "support/thread_cpu.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "document preview text: %s\n", what);
  std::abort();
}

// A second of the interface thread, scaled as the project scales timing bounds under the sanitizers.
constexpr qint64 kBoundMs = test::kHostileBoundMs / 5;

bool isMark(const QString& text, qsizetype at) {
  const QChar c = text[at];
  if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
    return QChar::isMark(QChar::surrogateToUcs4(c, text[at + 1]));
  if (c.isLowSurrogate() && at > 0 && text[at - 1].isHighSurrogate())
    return QChar::isMark(QChar::surrogateToUcs4(text[at - 1], c));
  return c.isMark();
}

bool isLineEnd(QChar c) {
  const char16_t u = c.unicode();
  return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::ensureFuzzApplication();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // Made off the interface thread in the preview.
  const DocumentPreviewText prepared =
      documentPreviewTextData(bytes, true, ZenmorLogPalette::fromContentTheme());
  const qint64 started = test::threadCpuMs();
  std::unique_ptr<QPlainTextEdit> edit(documentPreviewTextView(prepared.prepared));
  auto* view = qobject_cast<OutsideTextView*>(edit.get());
  if (!view) fail("not the bounded view");
  view->resize(500, 300);
  view->grab();
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  view->grab();
  QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QApplication::sendEvent(view, &pageDown);
  view->grab();
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(view, &end);
  view->grab();
  const qint64 spent = test::threadCpuMs() - started;
  if (spent > kBoundMs) {
    std::fprintf(stderr, "document preview text: %lld ms of the interface thread\n",
                 static_cast<long long>(spent));
    fail("past the bound of the interface thread");
  }

  const QString raw = view->document()->toRawText();
  const QString& shown = view->shownText();
  if (shown != QString(prepared.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
    fail("the shown text is not the file's");
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, shown);
  qsizetype lineStart = 0;  // where the text's current line or the view's current piece of it starts
  int marks = 0;
  for (qsizetype p = 0; p < raw.size(); ++p) {
    const qsizetype at = view->textOffset(int(p));
    const qsizetype next = view->textOffset(int(p + 1));
    marks = isMark(raw, p) ? marks + 1 : 0;
    if (marks > kMaxShownMarkRun) fail("a run of marks past a label's bound");
    if (at == next) {  // a cut: no character of the text
      if (raw[p] != QChar::ParagraphSeparator) fail("a cut that is no paragraph end");
      characters.setPosition(at);
      // Only a cluster longer than a paragraph is cut inside.
      if (!characters.isAtBoundary() && characters.toPreviousBoundary() > lineStart)
        fail("a cut inside a character");
      lineStart = at;
      continue;
    }
    if (next > at + 1 || (raw[p] == kShownCutMark && at < shown.size() && shown[at] != kShownCutMark)) {
      // The ellipsis of a cut run of marks, for one mark or more.
      if (raw[p] != kShownCutMark) fail("marks cut away without the ellipsis");
      for (qsizetype m = at; m < next; ++m)
        if (!isMark(shown, m)) fail("the ellipsis stands for more than marks");
      continue;
    }
    if (at >= shown.size()) break;  // the document's own end
    if (isLineEnd(shown[at])) lineStart = at + 1;
    if (raw[p] == shown[at]) continue;
    if (isLineEnd(raw[p]) && isLineEnd(shown[at])) continue;
    fail("a character of the document is not the text's");
  }
  if (view->textOffset(int(raw.size())) != shown.size()) fail("the document does not reach the text's end");

  // Copying an empty selection leaves the clipboard as it was: without this an empty text would be
  // compared with the copy of the input before it.
  QApplication::clipboard()->clear();
  view->selectAll();
  view->copy();
  if (QApplication::clipboard()->text() != shown) fail("the copy is not the text");
  return 0;
}
