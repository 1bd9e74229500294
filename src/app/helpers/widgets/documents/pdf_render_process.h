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

class PdfRendererChannel;

// One page to draw at a size in pixels.
struct PdfPageRequest {
  int page = 0;
  QSize pixels;
  bool operator==(const PdfPageRequest& other) const = default;
};

// An outside PDF opened and drawn by the renderer program (zenmor-renderer, beside the program), in a
// confined process of its own (PdfRendererChannel): the window never waits on the PDF library, whose
// work one page can make endless, and a document that takes the library over finds no way out of that
// process. Each request has a bound of time, the process one of memory; a request past its bound, or a
// renderer that crashes or answers what was not asked, ends the process at once, and the request is
// answered as not drawn. The process starts again with the document for the requests that follow; the
// sizes of pages lost with a renderer are asked of the next one once more before those pages are given
// up. Every answer is checked against the request it answers before it is used.
class PdfRenderProcess : public QObject {
  Q_OBJECT
 public:
  // The wall-clock time one page may take to draw: an ordinary page draws in tens of milliseconds.
  static constexpr std::chrono::milliseconds kRequestBound{4000};
  // Starting the renderer and opening the document: a document of 100,000 pages opens in some tenths
  // of a second.
  static constexpr std::chrono::milliseconds kOpenBound{8000};

  explicit PdfRenderProcess(QByteArray document, QObject* parent = nullptr);
  // Kills the renderer at once; its end is collected later, off this call.
  ~PdfRenderProcess() override;

  // Starts the renderer with the document; answers with opened() or unreadable().
  void start();
  // The first page drawn `width` pixels wide and as tall as its shape makes it, asked for before the
  // document is open: it draws as soon as the document opens, without waiting for its size to come
  // and go. Ignored once the document is open.
  void requestFirstPage(int width);
  // The pages to draw, in the order given, in place of any asked for before and not yet begun.
  void requestPages(const QList<PdfPageRequest>& pages);
  // The sizes of `count` pages from `first`.
  void requestSizes(int first, int count);

  int pageCount() const { return _pageCount; }
  // How many times the renderer was killed or ended by itself since the document opened.
  int restarts() const { return _restarts; }
  // The running renderer's process id; 0 while none runs.
  qint64 rendererProcessId() const;

  // Tests: the program to start instead of the renderer beside the program (empty: that one again).
  static void setProgramForTests(const QString& program, const QStringList& arguments = {});

 signals:
  // The page count and the first page's size in points; the others' sizes come as asked for.
  void opened(int pageCount, QSizeF firstPage);
  // The document could not be opened, or the renderer could not be started or kept.
  void unreadable();
  void sizesArrived(int first, const QList<QSizeF>& sizes);
  // `textMissing`: drawn without the text set in fonts the page does not embed, which the renderer
  // could not read (a kernel without path rules).
  void pageDrawn(int page, const QImage& image, bool textMissing);
  void pageNotDrawn(int page);

 private:
  struct Request {
    enum class Kind { open, sizes, render } kind = Kind::open;
    int page = 0;  // the first page of sizes
    int count = 0;
    QSize pixels;  // the first page asked for before the opening: its height 0 until then
    // Sizes asked of a renderer started again after the one asked first was lost with them.
    bool askedAgain = false;
  };

  void launch();
  bool sendDocument();
  void send(const Request& request);
  void sendNext();
  void readAnswers();
  bool takeAnswer(const char* data, qsizetype size);
  // The request answered: the next one sent, if any, gets its time.
  void answered();
  void fail();
  void failRequest(const Request& request);
  // Ends the running renderer (SIGKILL) and lets its end be collected by the event loop.
  void retire();
  // Once a document, at its first answer or failure: the spare renderer started for the next preview.
  void askForSpare();

  QByteArray _document;
  // The document in a sealed memory file, handed to each renderer started for it.
  int _documentFile = -1;
  quint32 _documentBytes = 0;
  QPointer<PdfRendererChannel> _renderer;
  // Sent and not yet answered, oldest first: the opening and the first page, then one at a time.
  QList<Request> _sent;
  QList<Request> _pending;
  QByteArray _answer;
  QTimer _bound;
  int _pageCount = -1;  // -1 until opened
  QSizeF _firstPage;
  int _restarts = 0;
  bool _broken = false;
  bool _firstPageAsked = false;
  // Whether this document has had the spare renderer started for the next one.
  bool _spareAsked = false;
};
