#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QTimer>

#include "helpers/widgets/documents/pdf_render_process.h"

// The pages of an outside PDF, fitted to the view's width and drawn by the renderer process as they
// come into sight (PdfRenderProcess): a page on its way says it is being drawn, one past its bounds says
// it could not be drawn, and the rest of the document stays readable. Up to 1,000 pages scroll as one
// column; a longer document shows one page at a time (showPage). Page Up and Page Down scroll a
// screen (and turn the page at its end when one page is shown), Home and End go to the top and the
// end, Ctrl+Home and Ctrl+End to the first and the last page.
class PdfPreviewView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum class PageState { waiting, drawn, notDrawn };

  explicit PdfPreviewView(QByteArray bytes, QWidget* parent = nullptr);

  // Whether the renderer has opened the document, and whether it could not.
  bool isOpened() const { return _pageCount > 0; }
  bool isUnreadable() const { return _unreadable; }
  int pageCount() const { return std::max(_pageCount, 0); }
  // All the pages in one column, or one at a time.
  bool isContinuous() const { return _pageCount > 0 && _pageCount <= kMaxContinuousPages; }
  // The page shown one at a time, or the first page in sight.
  int currentPage() const;
  void showPage(int page);

  PageState pageState(int page) const;
  // What a page says in place of its drawing: that it is being drawn, or that it could not be; once
  // drawn, above its top that some of its text could not be drawn, when the renderer could not read
  // the fonts it needs ("" for a page drawn whole).
  QString pageText(int page) const;
  // A page as drawn, at the size drawn (a null image when it is not).
  QImage pageImage(int page) const { return _drawn.value(page); }
  // The renderer's restarts so far, and the running one's process id (0 while none runs).
  int restarts() const { return _renderer->restarts(); }
  qint64 rendererProcessId() const { return _renderer->rendererProcessId(); }

  // Above this many pages the document is shown one page at a time: laying out and requesting
  // pages by the thousand is work no reader of such a document waits for.
  static constexpr int kMaxContinuousPages = 1000;

 signals:
  void opened();
  void unreadable();
  void currentPageChanged(int page);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Placed {
    int page = 0;
    QRect rect;  // in the document's coordinates
  };

  void onOpened(int pageCount, QSizeF firstPage);
  void onDrawn(int page, const QImage& image, bool textMissing);
  void onNotDrawn(int page);
  void relayout();
  // The pages in sight (and one on either side), nearest the view's middle first.
  QList<Placed> pagesNear() const;
  QRect placedRect(int page) const;
  // The pixels a page laid out there is drawn at.
  QSize pixelsFor(const Placed& placed) const;
  // The first page's width in pixels before its size is known.
  int firstPageWidth() const;
  void requestInSight();
  void forgetFarPages();
  double aspectOf(int page) const;

  PdfRenderProcess* _renderer;
  int _pageCount = -1;
  bool _unreadable = false;
  int _current = 0;  // the page shown when one at a time
  QHash<int, QSizeF> _sizes;
  QList<int> _tops;  // each page's top, with its height after the last, in one column
  int _width = 0;    // a page's width on screen
  QHash<int, QImage> _drawn;
  QSet<int> _textMissing;
  QSet<int> _notDrawn;
  QSet<int> _sizesAsked;
  QTimer _request;
};

// The PDF's part of the document preview: the pages, with a row to turn them above a document shown
// a page at a time.
QWidget* pdfPreviewBody(const QByteArray& bytes);
