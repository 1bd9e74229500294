#pragma once

// The PDF preview opened as the document preview opens it, for the tests of the preview and of its
// renderer: the preview's view once the renderer has opened the document (or could not), waits that cost
// the interface thread nothing of their own, and the answers a stand-in renderer (a shell) prints on the
// renderer's socket.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

#include "support/dialog_host.h"

class PdfPreviewView;

namespace test {

struct StepCost {
  qint64 cpuMs = 0;
  qint64 wallMs = 0;
};

// The interface thread's CPU time and the wall-clock time of a step.
StepCost costOf(const std::function<void()>& step);

// Runs the event loop until `done`, waking for events only (a tick every 50 ms for the check), so that
// the wait costs the interface thread nothing of its own.
bool settle(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

// A shell command that sends `bytes` as one message on the renderer's socket, as printf's octal
// escapes (the shell's printf writes its output at once).
QString printedToRenderer(const QByteArray& bytes);

// The renderer's answer that the document is open: its page count and the first page's size.
QByteArray openedAnswer(quint32 count, float width, float height);

class PdfPreviewTest : public DialogHostTest {
 public:
  // The interface in English; the renderer the one beside the program.
  void SetUp() override;
  void TearDown() override;

  // Opens the preview of the bytes and answers its PDF view once the renderer has opened the document
  // or could not.
  PdfPreviewView* open(QByteArray bytes, const QString& name = QStringLiteral("document.pdf"));

  std::vector<QCoro::Task<>> tasks;
};

}  // namespace test
