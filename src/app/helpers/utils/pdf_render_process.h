#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <optional>

class QProcess;

// One page to draw at a size in pixels.
struct PdfPageRequest {
  int page = 0;
  QSize pixels;
  bool operator==(const PdfPageRequest& other) const = default;
};

// An outside PDF opened and drawn by the renderer program (zenmor-renderer, beside the program), in a
// process of its own: the window never waits on the PDF library, whose work one page can make endless.
// Each request has a bound of time, the process one of memory; a request past its bound, or a renderer
// that crashes or answers what was not asked, ends the process at once, and the request is answered as
// not drawn. The process starts again with the document for the requests that follow. Every answer is
// checked against the request it answers before it is used.
class PdfRenderProcess : public QObject {
  Q_OBJECT
 public:
  // The wall-clock time one page may take to draw: an ordinary page draws in tens of milliseconds.
  static constexpr std::chrono::milliseconds kRequestBound{4000};
  // Starting the renderer and opening the document: a document of 100,000 pages opens in some tenths
  // of a second.
  static constexpr std::chrono::milliseconds kOpenBound{8000};
  // The renderer's resident memory: a scanned page at 300 dpi drawn 4,000 pixels wide takes some
  // 150 MiB, with the sanitizers' own.
  static constexpr int kMemoryMiB = 1024;

  explicit PdfRenderProcess(QByteArray document, QObject* parent = nullptr);
  // Kills the renderer at once; its end is collected later, off this call.
  ~PdfRenderProcess() override;

  // Starts the renderer with the document; answers with opened() or unreadable().
  void start();
  // The pages to draw, in the order given, in place of any asked for before and not yet begun.
  void requestPages(const QList<PdfPageRequest>& pages);
  // The sizes of `count` pages from `first` (a document of more pages than opened() gave).
  void requestSizes(int first, int count);

  int pageCount() const { return _pageCount; }
  // How many times the renderer was killed or ended by itself since the document opened.
  int restarts() const { return _restarts; }

  // Tests: the program to start instead of the renderer beside the program (empty: that one again).
  static void setProgramForTests(const QString& program, const QStringList& arguments = {});
  // The renderer beside the program.
  static QString rendererPath();

 signals:
  // The page count and the sizes in points of the first pages (all of them up to 1,000).
  void opened(int pageCount, const QList<QSizeF>& sizes);
  // The document could not be opened, or the renderer could not be started or kept.
  void unreadable();
  void sizesArrived(int first, const QList<QSizeF>& sizes);
  void pageDrawn(int page, const QImage& image);
  void pageNotDrawn(int page);

 private:
  struct Request {
    enum class Kind { open, sizes, render } kind = Kind::open;
    int page = 0;  // the first page of sizes
    int count = 0;
    QSize pixels;
  };

  void launch();
  void sendNext();
  void readAnswers();
  bool takeAnswer(const QByteArray& payload);
  void onEnded();
  void fail();
  // Ends the running renderer (SIGKILL) and lets its end be collected by the event loop.
  void retire();
  void failRequest(const Request& request);

  QByteArray _document;
  QPointer<QProcess> _process;
  QByteArray _incoming;
  std::optional<Request> _busy;
  QList<Request> _pending;
  QTimer _bound;
  int _pageCount = -1;  // -1 until opened
  int _restarts = 0;
  bool _broken = false;
};
