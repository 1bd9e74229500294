#include "helpers/widgets/documents/document_preview_dialog.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/background_work.h"
#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/utils/outside_image.h"
#include "helpers/utils/zenmor_log_format.h"
#include "helpers/widgets/documents/archive_password_dialog.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"

namespace {

const QByteArray kTextDocumentGlyph =
    "<path d='M14 3H6v18h12V7z'/><path d='M14 3v4h4'/><path d='M9 12h6M9 16h6'/>";
const QByteArray kImageGlyph =
    "<rect x='3' y='4' width='18' height='16' rx='2'/><circle cx='9' cy='10' r='2'/>"
    "<path d='M21 17l-5-5-8 8'/>";
const QByteArray kArchiveGlyph =
    "<rect x='3' y='4' width='18' height='5' rx='1'/><path d='M5 9v11h14V9'/><path d='M10 13h4'/>";
const QByteArray kRotateCwGlyph = "<path d='M20 11a8 8 0 1 0-2.3 5.7'/><path d='M20 4v7h-7'/>";
const QByteArray kRotateCcwGlyph = "<path d='M4 11a8 8 0 1 1 2.3 5.7'/><path d='M4 4v7h7'/>";

// The longer side of a previewed image once decoded.
constexpr int kMaxPreviewImageSide = 4096;

QString translated(const char* key) {
  return tr_(QString::fromLatin1(key));
}

QWidget* centredInPreview(QWidget* inner) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->addStretch(1);
  layout->addWidget(inner, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return box;
}

QToolButton* iconButton(const QByteArray& glyph, const QString& tooltip, const char* objectName,
                        int size = 20) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(objectName));
  button->setIcon(strokeIcon(glyph, AppTheme::theme().onSurface, size));
  button->setIconSize(QSize(size, size));
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// A row of the archive list: the whole row opens the entry when it can be previewed.
class ArchiveEntryRow : public QWidget {
 public:
  ArchiveEntryRow(std::function<void()> open, QWidget* parent = nullptr)
      : QWidget(parent), _open(std::move(open)) {
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("archiveEntryRow"));
    if (_open) setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        QStringLiteral("#archiveEntryRow { border-radius: 8px; } #archiveEntryRow:hover { background: %1; }")
            .arg(withAlpha(palette::kBlue600, 20).name(QColor::HexArgb)));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && _open && rect().contains(event->position().toPoint())) _open();
    QWidget::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> _open;
};

}  // namespace

QIcon documentKindIcon(const std::optional<DocumentPreviewKind>& kind, const QColor& color, int size) {
  if (!kind) return strokeIcon(stroke_glyph::kFile, color, size);
  switch (*kind) {
    case DocumentPreviewKind::image:
      return strokeIcon(kImageGlyph, color, size);
    case DocumentPreviewKind::archive:
      return strokeIcon(kArchiveGlyph, color, size);
    case DocumentPreviewKind::pdf:
    case DocumentPreviewKind::markdown:
    case DocumentPreviewKind::text:
      break;
  }
  return strokeIcon(kTextDocumentGlyph, color, size);
}

// ---- Image ---------------------------------------------------------------------------------------

ImagePanZoomView::ImagePanZoomView(const QImage& image, QWidget* parent) : QGraphicsView(parent) {
  setObjectName(QStringLiteral("documentPreviewImage"));
  auto* scene = new QGraphicsScene(this);
  _item = scene->addPixmap(QPixmap::fromImage(image));
  _item->setTransformationMode(Qt::SmoothTransformation);
  _item->setTransformOriginPoint(_item->boundingRect().center());
  setScene(scene);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setFrameShape(QFrame::NoFrame);
  setRenderHint(QPainter::SmoothPixmapTransform);
}

void ImagePanZoomView::setQuarterTurns(int turns) {
  _turns = ((turns % 4) + 4) % 4;
  _item->setRotation(90.0 * _turns);
  scene()->setSceneRect(_item->sceneBoundingRect());
  refit();
}

void ImagePanZoomView::setZoom(double zoom) {
  _zoom = std::clamp(zoom, 0.5, 6.0);
  refit();
}

void ImagePanZoomView::refit() {
  resetTransform();
  const QRectF bounds = _item->sceneBoundingRect();
  if (bounds.isEmpty() || viewport()->width() <= 0 || viewport()->height() <= 0) return;
  const double fit =
      std::min(viewport()->width() / bounds.width(), viewport()->height() / bounds.height()) * 0.98;
  scale(fit * _zoom, fit * _zoom);
  centerOn(bounds.center());
}

void ImagePanZoomView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  refit();
}

void ImagePanZoomView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  const double next = std::clamp(_zoom * std::pow(1.15, steps), 0.5, 6.0);
  const double factor = next / _zoom;
  _zoom = next;
  scale(factor, factor);
  event->accept();
}

// ---- Archive list --------------------------------------------------------------------------------

ArchivePreviewList::ArchivePreviewList(QString name, QString contentType, QByteArray bytes, QWidget* parent)
    : QWidget(parent),
      _name(std::move(name)),
      _contentType(std::move(contentType)),
      _bytes(std::move(bytes)) {
  setObjectName(QStringLiteral("archivePreviewList"));
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void ArchivePreviewList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_started) return;
  _started = true;
  // Decoding starts once the list and its progress indicator are on screen.
  QTimer::singleShot(0, this, [this] { launchIn(this, decode(), QStringLiteral("archive preview")); });
}

QCoro::Task<> ArchivePreviewList::decode() {
  _loading = true;
  _error.reset();
  _needsPassword = false;
  rebuild();
  const QPointer<ArchivePreviewList> self(this);
  auto decoding = attempt(decodeDocumentArchiveInBackground(_bytes, _contentType, _name));
  Attempt<QList<DocumentArchiveEntry>> outcome = co_await std::move(decoding);
  if (!self) co_return;
  if (!outcome.failed()) {
    _entries = std::move(*outcome.value);
    _loading = false;
    rebuild();
    co_return;
  }
  QString key = QString::fromLatin1(kArchiveFailedKey);
  try {
    std::rethrow_exception(outcome.error);
  } catch (const DocumentArchiveException& error) {
    key = error.messageKey();
  } catch (...) {
  }
  if (key == QLatin1String(kArchivePasswordRequiredKey)) {
    // The progress indicator stays under the password dialog.
    auto unlocking = unlockWithPassword();
    co_await std::move(unlocking);
    co_return;
  }
  _error = tr_(key);
  _loading = false;
  rebuild();
}

QCoro::Task<> ArchivePreviewList::unlockWithPassword() {
  const QPointer<ArchivePreviewList> self(this);
  std::function<QList<DocumentArchiveEntry>(QString)> decodeWith =
      [bytes = _bytes, contentType = _contentType, name = _name](QString password) {
        return decodeDocumentArchive(bytes, contentType, name, password);
      };
  auto asking = showArchivePasswordDialog<QList<DocumentArchiveEntry>>(this, decodeWith);
  std::optional<QList<DocumentArchiveEntry>> result = co_await std::move(asking);
  if (!self) co_return;
  if (result) {
    _entries = std::move(*result);
    _error.reset();
    _needsPassword = false;
  } else {
    _error = translated(kArchivePasswordRequiredKey);
    _needsPassword = true;
  }
  _loading = false;
  rebuild();
}

void ArchivePreviewList::rebuild() {
  if (_content) {
    _layout->removeWidget(_content);
    _content->deleteLater();
  }
  if (_loading) {
    auto* spinner = new BusySpinner(32, 3);
    spinner->setObjectName(QStringLiteral("archivePreviewSpinner"));
    _content = centredInPreview(spinner);
  } else if (_error) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->addStretch(1);
    MyTextOptions o;
    o.color = formDestructiveColor();
    o.textAlign = Qt::AlignHCenter;
    auto* text = new MyText(*_error, MyTextType::bodyMedium, o);
    text->setObjectName(QStringLiteral("archivePreviewError"));
    layout->addWidget(text);
    if (_needsPassword) {
      layout->addSpacing(16);
      MyTextOptions label;
      label.fontWeight = 600;
      label.color = QColor(Qt::white);
      auto* unlock = new FormPrimaryButton(
          new MyText(translated("ws_document_preview_archive_unlock"), MyTextType::bodyMedium, label));
      unlock->setObjectName(QStringLiteral("archivePreviewUnlock"));
      unlock->setFixedWidth(220);
      unlock->setOnPressed(
          [this] { launchIn(this, unlockWithPassword(), QStringLiteral("archive preview")); });
      layout->addWidget(unlock, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    _content = column;
  } else {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("archivePreviewScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (int i = 0; i < _entries.size(); ++i) layout->addWidget(entryRow(i));
    layout->addStretch(1);
    scroll->setWidget(list);
    _content = scroll;
  }
  _layout->addWidget(_content);
}

QWidget* ArchivePreviewList::entryRow(int index) {
  const DocumentArchiveEntry& entry = _entries[index];
  const bool previewable = isDocumentPreviewable(entry.name());
  std::function<void()> open;
  if (previewable) open = [this, index] { openEntry(index); };
  auto* row = new ArchiveEntryRow(open);
  row->setProperty("entryPath", entry.path);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(12);
  auto* icon = new QLabel;
  icon->setPixmap(
      documentKindIcon(documentPreviewKind(entry.name()), AppTheme::theme().onSurface).pixmap(20, 20));
  layout->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  MyTextOptions title;
  title.fontWeight = 600;
  texts->addWidget(new DataLabel(entry.path, MyTextType::bodyMedium, title));
  MyTextOptions subtitle;
  subtitle.muted = true;
  texts->addWidget(new DataLabel(formatByteSize(entry.size), MyTextType::bodySmall, subtitle));
  layout->addLayout(texts, 1);
  if (previewable) {
    auto* button =
        iconButton(stroke_glyph::kEye, translated("ws_document_preview"), "archiveEntryPreviewButton");
    connect(button, &QToolButton::clicked, row, [this, index] { openEntry(index); });
    layout->addWidget(button);
  }
  return row;
}

void ArchivePreviewList::openEntry(int index) {
  if (index < 0 || index >= _entries.size()) return;
  const DocumentArchiveEntry entry = _entries[index];
  if (!isDocumentPreviewable(entry.name())) return;
  // Entries of archives read without a password decompress on first use: off the UI thread.
  DocumentBytesLoader loader = [load = entry.loadBytes]() -> QCoro::Task<QByteArray> {
    return runInBackground(load);
  };
  launchIn(this, showDocumentBytesPreviewDialog(this, entry.name(), loader),
           QStringLiteral("archive entry preview"));
}

// ---- Preview body --------------------------------------------------------------------------------

DocumentPreviewView::DocumentPreviewView(QString name, DocumentBytesLoader loadBytes, QString contentType,
                                         QWidget* parent)
    : QWidget(parent),
      _name(std::move(name)),
      _contentType(std::move(contentType)),
      _loadBytes(std::move(loadBytes)) {
  setObjectName(QStringLiteral("documentPreviewView"));
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
  launchIn(this, load(), QStringLiteral("document preview"));
}

std::optional<DocumentPreviewKind> DocumentPreviewView::kind() const {
  return documentPreviewKind(_name, _contentType);
}

QCoro::Task<> DocumentPreviewView::load() {
  _loading = true;
  _error.reset();
  _quarterTurns = 0;
  const QPointer<DocumentPreviewView> self(this);
  auto loading = attempt(_loadBytes());
  Attempt<QByteArray> outcome = co_await std::move(loading);
  if (!self) co_return;
  if (!outcome.failed() && (kind() == DocumentPreviewKind::text || kind() == DocumentPreviewKind::markdown)) {
    // Decoded and made ready for its view off the interface thread while the spinner turns: a text of
    // 25 MB takes some tenths of a second to read through.
    auto preparing = runInBackground([bytes = *outcome.value, highlight = kind() == DocumentPreviewKind::text,
                                      palette = ZenmorLogPalette::fromContentTheme()] {
      return documentPreviewTextData(bytes, highlight, palette);
    });
    DocumentPreviewText prepared = co_await std::move(preparing);
    if (!self) co_return;
    _text = std::move(prepared.text);
    _preparedText = std::move(prepared.prepared);
  }
  if (!outcome.failed() && kind() == DocumentPreviewKind::image) {
    // Decoded off the interface thread while the spinner turns.
    auto decode = decodeOutsideImageInBackground(
        *outcome.value, QSize(kMaxPreviewImageSide, kMaxPreviewImageSide), Qt::KeepAspectRatio);
    QImage picture = co_await std::move(decode);
    if (!self) co_return;
    _picture = std::move(picture);
  }
  _loading = false;
  if (!outcome.failed()) {
    _bytes = *outcome.value;
  } else {
    // A passed read limit of an archive entry names itself; any other failure is a failed load.
    QString key = QStringLiteral("ws_document_preview_failed");
    try {
      std::rethrow_exception(outcome.error);
    } catch (const DocumentArchiveException& error) {
      if (error.messageKey() == QLatin1String(kArchiveTooLargeKey)) key = error.messageKey();
    } catch (...) {
    }
    _error = tr_(key);
    AppTooltipNotifier::instance().showErrorFromException(outcome.error,
                                                          QStringLiteral("documents.download.failed"));
  }
  rebuild();
}

QWidget* DocumentPreviewView::centredText(const QString& text, const char* objectName, bool isError) {
  MyTextOptions o;
  o.textAlign = Qt::AlignHCenter;
  if (isError) {
    o.color = formDestructiveColor();
  } else {
    o.muted = true;
  }
  auto* label = new MyText(text, MyTextType::bodyMedium, o);
  label->setObjectName(QString::fromLatin1(objectName));
  return centredInPreview(label);
}

void DocumentPreviewView::rebuild() {
  if (_body) {
    _layout->removeWidget(_body);
    _body->deleteLater();
  }
  _markdownToggles.clear();
  _markdownStack = nullptr;
  if (_loading) {
    auto* spinner = new BusySpinner(32, 3);
    spinner->setObjectName(QStringLiteral("documentPreviewSpinner"));
    _body = centredInPreview(spinner);
  } else if (_error) {
    _body = centredText(*_error, "documentPreviewError", true);
  } else if (!_bytes || _bytes->isEmpty()) {
    _body = centredText(translated("ws_document_preview_empty"), "documentPreviewEmpty", false);
  } else if (const std::optional<DocumentPreviewKind> k = kind(); !k) {
    _body = centredText(translated("ws_document_preview_unsupported"), "documentPreviewUnsupported", false);
  } else {
    switch (*k) {
      case DocumentPreviewKind::pdf:
        _body = pdfBody();
        break;
      case DocumentPreviewKind::image:
        _body = imageBody();
        break;
      case DocumentPreviewKind::archive:
        _body = new ArchivePreviewList(_name, _contentType, *_bytes);
        break;
      case DocumentPreviewKind::markdown:
        _body = markdownBody();
        break;
      case DocumentPreviewKind::text:
        _body = documentPreviewTextView(_preparedText);
        break;
    }
  }
  // The views hold what they need of the text: the preview's copies go.
  _text.clear();
  _preparedText.reset();
  _layout->addWidget(_body);
  // A body made after a wait off the interface thread is shown now, not an event later: the preview is
  // on screen once it no longer loads.
  if (isVisible()) _body->show();
}

QWidget* DocumentPreviewView::pdfBody() {
  // Opened and drawn by the renderer process: the window never waits on the PDF library.
  return pdfPreviewBody(*_bytes);
}

QWidget* DocumentPreviewView::imageBody() {
  // Decoded (when loaded) no larger than a view of a large screen zoomed in can use; a picture that
  // states more pixels or work than the bounds is not decoded at all.
  const QImage image = _picture;
  if (image.isNull())
    return centredText(translated("ws_document_preview_failed"), "documentPreviewError", true);
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ccw =
      iconButton(kRotateCcwGlyph, translated("ws_document_preview_rotate_ccw"), "documentPreviewRotateCcw");
  auto* cw =
      iconButton(kRotateCwGlyph, translated("ws_document_preview_rotate_cw"), "documentPreviewRotateCw");
  connect(ccw, &QToolButton::clicked, this, [this] { rotateCounterClockwise(); });
  connect(cw, &QToolButton::clicked, this, [this] { rotateClockwise(); });
  row->addWidget(ccw);
  row->addWidget(cw);
  column->addLayout(row);
  _image = new ImagePanZoomView(image);
  _image->setQuarterTurns(_quarterTurns);
  column->addWidget(_image, 1);
  return box;
}

void DocumentPreviewView::rotateClockwise() {
  _quarterTurns = (_quarterTurns + 1) % 4;
  if (_image) _image->setQuarterTurns(_quarterTurns);
}

void DocumentPreviewView::rotateCounterClockwise() {
  _quarterTurns = (_quarterTurns + 3) % 4;
  if (_image) _image->setQuarterTurns(_quarterTurns);
}

QWidget* DocumentPreviewView::markdownBody() {
  const QString& text = _text;
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* toggles = new QHBoxLayout;
  toggles->setSpacing(8);
  const std::pair<const char*, const char*> modes[] = {
      {"markdown_editor_view", "documentPreviewMarkdownView"},
      {"markdown_editor_source", "documentPreviewMarkdownSource"}};
  for (int i = 0; i < 2; ++i) {
    auto* toggle = new QPushButton(translated(modes[i].first));
    toggle->setObjectName(QString::fromLatin1(modes[i].second));
    toggle->setFlat(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setMinimumHeight(36);
    const bool source = i == 1;
    connect(toggle, &QPushButton::clicked, this, [this, source] { setShowSource(source); });
    toggles->addWidget(toggle, 1);
    _markdownToggles.append(toggle);
  }
  column->addLayout(toggles);

  auto* stack = new QWidget;
  _markdownStack = new QStackedLayout(stack);
  const bool blank = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
  if (blank) {
    MyTextOptions o;
    o.muted = true;
    auto* empty = new MyText(translated("markdown_editor_empty"), MyTextType::bodyMedium, o);
    empty->setObjectName(QStringLiteral("documentPreviewMarkdownEmpty"));
    _markdownStack->addWidget(centredInPreview(empty));
  } else if (!markdownBeyondRendererLength(text.size())) {
    // A text longer than the renderer takes has only its source (the rendered view would show it too).
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rendered = new BroadcastMarkdownBody(text);
    rendered->setObjectName(QStringLiteral("documentPreviewMarkdown"));
    scroll->setWidget(rendered);
    _markdownStack->addWidget(scroll);
  }
  _markdownStack->addWidget(documentPreviewTextView(_preparedText));
  column->addWidget(stack, 1);
  _markdownStack->setCurrentIndex(std::min(_showSource ? 1 : 0, _markdownStack->count() - 1));
  restyleMarkdownToggles();
  return box;
}

void DocumentPreviewView::setShowSource(bool source) {
  _showSource = source;
  if (_markdownStack) _markdownStack->setCurrentIndex(std::min(source ? 1 : 0, _markdownStack->count() - 1));
  restyleMarkdownToggles();
}

void DocumentPreviewView::restyleMarkdownToggles() {
  const QColor onSurface = AppTheme::theme().onSurface;
  for (int i = 0; i < _markdownToggles.size(); ++i) {
    const bool current = (i == 1) == _showSource;
    _markdownToggles[i]->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: %2; font-weight: %3; border: none; border-radius: 8px; }")
            .arg(current ? withAlpha(palette::kBlue600, 26).name(QColor::HexArgb)
                         : QStringLiteral("transparent"),
                 current ? palette::kBlue600.name() : onSurface.name(),
                 current ? QStringLiteral("700") : QStringLiteral("500")));
  }
}

DocumentPreviewText documentPreviewTextData(const QByteArray& bytes, bool highlightLogs,
                                            const ZenmorLogPalette& palette) {
  DocumentPreviewText out;
  out.text = decodeDocumentPreviewText(bytes);
  out.prepared =
      OutsideTextView::prepare(out.text, highlightLogs && isZenmorHighlightableLog(out.text), palette);
  return out;
}

QPlainTextEdit* documentPreviewTextView(const QString& text, bool highlight) {
  return documentPreviewTextView(
      OutsideTextView::prepare(text, highlight, ZenmorLogPalette::fromContentTheme()));
}

QPlainTextEdit* documentPreviewTextView(std::shared_ptr<const OutsideTextView::Prepared> prepared) {
  QFont font(QStringLiteral("monospace"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(13);
  OutsideTextView::Options options;
  options.font = font;
  options.lineHeightPercent = 145;
  const bool highlight = prepared->logLines != nullptr;
  auto* view = new OutsideTextView(std::move(prepared), options);
  view->setObjectName(QStringLiteral("documentPreviewText"));
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setFrameShape(QFrame::NoFrame);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Text, AppTheme::theme().onSurface);
  view->setPalette(palette);
  if (highlight) view->setProperty("highlighted", true);
  return view;
}

QCoro::Task<> showDocumentBytesPreviewDialog(QWidget* parent, QString name, DocumentBytesLoader loadBytes,
                                             QString contentType) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("documentPreviewDialog"));
  auto* content = new DocumentPreviewView(name, std::move(loadBytes), contentType);
  ReportModalOptions options;
  options.title = tr_(QStringLiteral("ws_document_preview_title"), {{QStringLiteral("name"), name}});
  options.initialWidth = 920;
  options.initialHeight = 680;
  options.minWidth = 480;
  options.minHeight = 360;
  dialog->setContent(new ReportModalTemplate(content, options));
  co_await runModalDialog(dialog);
}
