#include "helpers/widgets/documents/pdf_preview_view.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "renderer/pdf_render_protocol.h"

namespace {

constexpr int kPdfPageMargin = 12;
constexpr int kPdfPageSpacing = 10;
// A page is never laid out narrower, however narrow the view.
constexpr int kPdfNarrowestPage = 40;
// The pixels of drawn pages kept: some ten pages of a large screen's width.
constexpr qint64 kKeptPixelBytes = 160ll * 1024 * 1024;
// The shape of a page whose size is not yet known when the first page's is not either: A4.
constexpr double kUnknownPdfPageAspect = 842.0 / 595.0;
// A new width settles before its pages are asked for again: a drag of the window's edge asks once.
constexpr int kPdfResizeSettleMs = 150;

// The text a page or the view says in place of a drawing.
TextStyle pdfNoticeStyle() {
  MyTextOptions options;
  options.color = formDestructiveColor();
  return MyText::styleFor(MyTextType::bodyMedium, options);
}

QToolButton* pageTurnButton(const char* glyph, const char* tooltipKey, const char* objectName) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(objectName));
  button->setIcon(strokeIcon(QByteArray(glyph), AppTheme::theme().onSurface, 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(tr_(QString::fromLatin1(tooltipKey)));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

PdfPreviewView::PdfPreviewView(QByteArray bytes, QWidget* parent)
    : QAbstractScrollArea(parent), _renderer(new PdfRenderProcess(std::move(bytes), this)) {
  setObjectName(QStringLiteral("documentPreviewPdf"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(40);
  _request.setSingleShot(true);
  connect(&_request, &QTimer::timeout, this, &PdfPreviewView::requestInSight);
  connect(_renderer, &PdfRenderProcess::opened, this, &PdfPreviewView::onOpened);
  connect(_renderer, &PdfRenderProcess::unreadable, this, [this] {
    _unreadable = true;
    // Pages of a document that opened and then could not be opened again stay as they were.
    if (_pageCount < 0) {
      viewport()->update();
      emit unreadable();
    }
  });
  connect(_renderer, &PdfRenderProcess::pageDrawn, this, &PdfPreviewView::onDrawn);
  connect(_renderer, &PdfRenderProcess::pageNotDrawn, this, &PdfPreviewView::onNotDrawn);
  connect(_renderer, &PdfRenderProcess::sizesArrived, this, [this](int first, const QList<QSizeF>& sizes) {
    for (int i = 0; i < sizes.size(); ++i) _sizes.insert(first + i, sizes[i]);
    relayout();
    requestInSight();
  });
  _renderer->start();
}

void PdfPreviewView::onOpened(int pageCount, QSizeF firstPage) {
  _pageCount = pageCount;
  _sizes.insert(0, firstPage);
  // The column's other pages are laid out with the first page's shape until their sizes come, which
  // are asked for after the first page (unless it is on its way already): they take some
  // milliseconds a hundred pages to read, and the first page waits for nothing.
  const bool column = isContinuous() && pageCount > 1;
  if (column)
    for (int page = 1; page < pageCount; ++page) _sizesAsked.insert(page);
  relayout();
  requestInSight();
  if (column) _renderer->requestSizes(1, pageCount - 1);
  emit opened();
  emit currentPageChanged(0);
}

void PdfPreviewView::onDrawn(int page, const QImage& image, bool textMissing) {
  _drawn.insert(page, image);
  if (textMissing) {
    _textMissing.insert(page);
  } else {
    _textMissing.remove(page);
  }
  forgetFarPages();
  viewport()->update();
}

void PdfPreviewView::onNotDrawn(int page) {
  // Not asked for again: a page past its bounds once is past them at every scroll.
  _notDrawn.insert(page);
  viewport()->update();
}

double PdfPreviewView::aspectOf(int page) const {
  auto size = _sizes.constFind(page);
  if (size == _sizes.cend()) size = _sizes.constFind(0);
  return size == _sizes.cend() ? kUnknownPdfPageAspect : pdf_render::pageAspect(*size);
}

void PdfPreviewView::relayout() {
  if (!isOpened()) return;
  QScrollBar* bar = verticalScrollBar();
  const int before = std::max(1, _tops.isEmpty() ? 1 : _tops.last());
  const double at = double(bar->value()) / before;
  const int first = isContinuous() ? 0 : _current;
  const int last = isContinuous() ? _pageCount : _current + 1;
  const auto layOut = [&](int width) {
    _width = std::max(kPdfNarrowestPage, width - 2 * kPdfPageMargin);
    _tops.clear();
    qint64 top = kPdfPageMargin;
    for (int page = first; page < last; ++page) {
      _tops.append(int(top));
      top += qint64(std::lround(_width * aspectOf(page))) + kPdfPageSpacing;
    }
    _tops.append(int(top - kPdfPageSpacing + kPdfPageMargin));
  };
  layOut(viewport()->width());
  // Pages that will need the scroll bar are laid out beside it at once: laid out first without it,
  // each would be drawn twice.
  if (!bar->isVisible() && _tops.last() > viewport()->height())
    layOut(viewport()->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar));
  bar->setRange(0, std::max(0, _tops.last() - viewport()->height()));
  bar->setPageStep(viewport()->height());
  bar->setValue(int(std::lround(at * _tops.last())));
  viewport()->update();
}

QRect PdfPreviewView::placedRect(int page) const {
  const int index = isContinuous() ? page : page - _current;
  if (index < 0 || index + 1 >= _tops.size()) return {};
  const int bottom =
      index + 2 == _tops.size() ? _tops[index + 1] - kPdfPageMargin : _tops[index + 1] - kPdfPageSpacing;
  return QRect(kPdfPageMargin, _tops[index], _width, bottom - _tops[index]);
}

QList<PdfPreviewView::Placed> PdfPreviewView::pagesNear() const {
  QList<Placed> near;
  if (!isOpened() || _tops.size() < 2) return near;
  if (!isContinuous()) {
    near.append({_current, placedRect(_current)});
    return near;
  }
  const int top = verticalScrollBar()->value();
  const int bottom = top + viewport()->height();
  // The first page whose end is below the view's top.
  int first = int(std::upper_bound(_tops.cbegin(), _tops.cend() - 1, top) - _tops.cbegin()) - 1;
  first = std::clamp(first - 1, 0, _pageCount - 1);
  for (int page = first; page < _pageCount; ++page) {
    const QRect rect = placedRect(page);
    near.append({page, rect});
    if (rect.top() > bottom) break;
  }
  const int middle = (top + bottom) / 2;
  std::stable_sort(near.begin(), near.end(), [middle](const Placed& a, const Placed& b) {
    return std::abs(a.rect.center().y() - middle) < std::abs(b.rect.center().y() - middle);
  });
  return near;
}

QSize PdfPreviewView::pixelsFor(const Placed& placed) const {
  // The renderer's own rule from the width, so that the first page asked for before its size was
  // known is the one the layout wants.
  return pdf_render::pagePixels(int(std::lround(placed.rect.width() * devicePixelRatioF())),
                                QSizeF(1, aspectOf(placed.page)));
}

int PdfPreviewView::firstPageWidth() const {
  // Beside the scroll bar, which a page of a usual shape at the view's width needs.
  const int beside =
      viewport()->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  return int(std::lround(std::max(kPdfNarrowestPage, beside - 2 * kPdfPageMargin) * devicePixelRatioF()));
}

void PdfPreviewView::requestInSight() {
  _request.stop();
  if (!isOpened()) return;
  QList<PdfPageRequest> wanted;
  for (const Placed& placed : pagesNear()) {
    if (_notDrawn.contains(placed.page)) continue;
    if (!_sizes.contains(placed.page)) {
      // A page of a long document: drawn once its size is known.
      if (!_sizesAsked.contains(placed.page)) {
        _sizesAsked.insert(placed.page);
        _renderer->requestSizes(placed.page, 1);
      }
      continue;
    }
    const QSize pixels = pixelsFor(placed);
    if (_drawn.value(placed.page).size() == pixels) continue;
    wanted.append({placed.page, pixels});
  }
  _renderer->requestPages(wanted);
}

void PdfPreviewView::forgetFarPages() {
  qint64 kept = 0;
  for (const QImage& image : std::as_const(_drawn)) kept += image.sizeInBytes();
  if (kept <= kKeptPixelBytes) return;
  const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
  QList<int> pages = _drawn.keys();
  std::sort(pages.begin(), pages.end(), [this, middle](int a, int b) {
    return std::abs(placedRect(a).center().y() - middle) > std::abs(placedRect(b).center().y() - middle);
  });
  for (const int page : pages) {
    if (kept <= kKeptPixelBytes) break;
    kept -= _drawn.value(page).sizeInBytes();
    _drawn.remove(page);
  }
}

int PdfPreviewView::currentPage() const {
  if (!isOpened()) return 0;
  if (!isContinuous()) return _current;
  const int top = verticalScrollBar()->value() + viewport()->height() / 3;
  const int page = int(std::upper_bound(_tops.cbegin(), _tops.cend() - 1, top) - _tops.cbegin()) - 1;
  return std::clamp(page, 0, _pageCount - 1);
}

void PdfPreviewView::showPage(int page) {
  if (!isOpened()) return;
  page = std::clamp(page, 0, _pageCount - 1);
  if (isContinuous()) {
    verticalScrollBar()->setValue(placedRect(page).top() - kPdfPageMargin);
    return;
  }
  if (page == _current) return;
  _current = page;
  relayout();
  verticalScrollBar()->setValue(0);
  requestInSight();
  emit currentPageChanged(page);
}

PdfPreviewView::PageState PdfPreviewView::pageState(int page) const {
  if (_drawn.contains(page)) return PageState::drawn;
  if (_notDrawn.contains(page) || _unreadable) return PageState::notDrawn;
  return PageState::waiting;
}

QString PdfPreviewView::pageText(int page) const {
  switch (pageState(page)) {
    case PageState::waiting:
      return tr_(QStringLiteral("ws_document_preview_page_drawing"));
    case PageState::notDrawn:
      return tr_(QStringLiteral("ws_document_preview_page_not_drawn"));
    case PageState::drawn:
      if (_textMissing.contains(page)) return tr_(QStringLiteral("ws_document_preview_page_text_missing"));
      break;
  }
  return QString();
}

void PdfPreviewView::paintEvent(QPaintEvent*) {
  // The view on screen at its size: the first page is asked for at its width while the document
  // opens, and draws without waiting for its size.
  if (!isOpened() && !_unreadable) _renderer->requestFirstPage(firstPageWidth());
  QPainter painter(viewport());
  const ToolkitTheme& theme = AppTheme::theme();
  painter.fillRect(viewport()->rect(), theme.scaffoldBackground);
  if (_unreadable && !isOpened()) {
    const TextStyle style = pdfNoticeStyle();
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                     tr_(QStringLiteral("ws_document_preview_failed")));
    return;
  }
  // A page on its way says so: a renderer may take seconds over one, and a blank sheet looks finished.
  MyTextOptions drawingOptions;
  drawingOptions.muted = true;
  const TextStyle drawing = MyText::styleFor(MyTextType::bodyMedium, drawingOptions);
  if (!isOpened()) {
    painter.setFont(drawing.font);
    painter.setPen(drawing.color);
    painter.drawText(viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                     tr_(QStringLiteral("ws_document_preview_page_drawing")));
    return;
  }
  const int scrolled = verticalScrollBar()->value();
  const TextStyle notDrawn = pdfNoticeStyle();
  for (const Placed& placed : pagesNear()) {
    const QRect rect = placed.rect.translated(0, -scrolled);
    if (!rect.intersects(viewport()->rect())) continue;
    painter.fillRect(rect, Qt::white);
    painter.setPen(theme.dividerColor);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    const QImage image = _drawn.value(placed.page);
    if (!image.isNull()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform, image.size() != pixelsFor(placed));
      painter.drawImage(rect, image);
      // A page drawn without some of its text says so over the top of its part in sight, where a page's
      // margin is: a page that only looks whole would be read as whole.
      if (_textMissing.contains(placed.page)) {
        painter.setFont(notDrawn.font);
        const QRect shown = rect.intersected(viewport()->rect());
        const QRect band(shown.left(), shown.top(), shown.width(),
                         std::min(shown.height(), 2 * QFontMetrics(notDrawn.font).height() + 8));
        painter.fillRect(band, QColor(255, 255, 255, 235));
        painter.setPen(notDrawn.color);
        painter.drawText(band.adjusted(12, 4, -12, -4), Qt::AlignCenter | Qt::TextWordWrap,
                         pageText(placed.page));
      }
    } else {
      const bool failed = pageState(placed.page) == PageState::notDrawn;
      painter.setFont(failed ? notDrawn.font : drawing.font);
      // On the white sheet in either theme: a grey that reads on white.
      painter.setPen(failed ? notDrawn.color : QColor(0x75, 0x75, 0x75));
      // In the middle of the page's part in sight: a page taller than the view has its middle out of it.
      painter.drawText(rect.intersected(viewport()->rect()).adjusted(16, 16, -16, -16),
                       Qt::AlignCenter | Qt::TextWordWrap, pageText(placed.page));
    }
  }
}

void PdfPreviewView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
  _request.start(kPdfResizeSettleMs);
}

void PdfPreviewView::scrollContentsBy(int, int) {
  viewport()->update();
  if (!_request.isActive()) _request.start(0);
  if (isContinuous()) emit currentPageChanged(currentPage());
}

void PdfPreviewView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  const bool control = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_PageDown:
      if (!isContinuous() && bar->value() == bar->maximum() && _current + 1 < _pageCount) {
        showPage(_current + 1);
      } else {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      }
      return;
    case Qt::Key_PageUp:
      if (!isContinuous() && bar->value() == 0 && _current > 0) {
        showPage(_current - 1);
        bar->setValue(bar->maximum());
      } else {
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
      }
      return;
    case Qt::Key_Home:
      if (control && !isContinuous()) showPage(0);
      bar->setValue(0);
      return;
    case Qt::Key_End:
      if (control && !isContinuous()) showPage(_pageCount - 1);
      bar->setValue(bar->maximum());
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

QWidget* pdfPreviewBody(const QByteArray& bytes) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);

  // A row to turn the pages, shown only for a document shown a page at a time.
  auto* pages = new QWidget;
  pages->setObjectName(QStringLiteral("documentPreviewPdfPages"));
  auto* row = new QHBoxLayout(pages);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  auto* previous = pageTurnButton("<path d='M15 5l-7 7 7 7'/>", "ws_document_preview_page_previous",
                                  "documentPreviewPdfPrevious");
  auto* pageText = new MyText(QString(), MyTextType::bodyMedium);
  pageText->setObjectName(QStringLiteral("documentPreviewPdfPage"));
  auto* next =
      pageTurnButton("<path d='M9 5l7 7-7 7'/>", "ws_document_preview_page_next", "documentPreviewPdfNext");
  row->addWidget(previous);
  row->addWidget(pageText);
  row->addWidget(next);
  row->addStretch(1);
  pages->hide();
  layout->addWidget(pages);

  auto* view = new PdfPreviewView(bytes);
  layout->addWidget(view, 1);
  QObject::connect(previous, &QToolButton::clicked, view,
                   [view] { view->showPage(view->currentPage() - 1); });
  QObject::connect(next, &QToolButton::clicked, view, [view] { view->showPage(view->currentPage() + 1); });
  QObject::connect(view, &PdfPreviewView::currentPageChanged, pages, [view, pages, pageText, previous, next] {
    if (view->isContinuous()) return;
    const int page = view->currentPage();
    pageText->setText(tr_(QStringLiteral("ws_document_preview_page_of"),
                          {{QStringLiteral("page"), QString::number(page + 1)},
                           {QStringLiteral("count"), QString::number(view->pageCount())}}));
    previous->setEnabled(page > 0);
    next->setEnabled(page + 1 < view->pageCount());
    pages->show();
  });
  QObject::connect(view, &PdfPreviewView::unreadable, view, [] {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("ws_document_preview_failed")));
  });
  return box;
}
