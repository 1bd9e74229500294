/*
 * Previews a document's bytes in a modal dialog, with a view chosen by the kind found from its
 * name and content type. DocumentPreviewView loads the bytes, prepares text or decodes an image
 * off the interface thread, and then has rebuild() replace the spinner with one body. An archive
 * body decodes its own entries, asks for a password if one is required, and opens a chosen entry
 * in a further dialog of the same sort. The widgets' coroutines hold a QPointer to their widget
 * and stop after a wait if it is gone.
 */
#include "helpers/widgets/documents/document_preview_dialog.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/background_work.h"
#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/utils/outside_image.h"
#include "helpers/utils/shown_name.h"
#include "helpers/utils/zenmor_log_format.h"
#include "helpers/widgets/documents/archive_password_dialog.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"

namespace {

// The glyphs are SVG shapes without a root element, to be drawn through strokeIcon().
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

// The two stretches share the free height equally, which puts inner in the middle. The returned
// box becomes the parent of inner through the layout.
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

// The entries of an archive as rows: the name and size of each are made when its row is drawn.
class ArchiveEntriesModel : public QAbstractListModel {
 public:
  // The values start past Qt::UserRole, so they cannot clash with Qt's own roles.
  enum Role { kindRole = Qt::UserRole + 1, sizeRole, previewableRole };

  ArchiveEntriesModel(QList<DocumentArchiveEntry> entries, QObject* parent)
      : QAbstractListModel(parent), _entries(std::move(entries)) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // The list is flat: a valid parent is one of its rows and has no children, so the count for it
    // must be 0.
    return parent.isValid() ? 0 : int(_entries.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= _entries.size()) return {};
    const DocumentArchiveEntry& entry = _entries[index.row()];
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole:
      case Qt::AccessibleTextRole:
        // A path is a value of the list: one line, within a value's bound, its hidden characters marked.
        return shownNameLine(entry.path);
      case kindRole: {
        const std::optional<DocumentPreviewKind> kind = documentPreviewKind(entry.name());
        // The kind crosses the model as an int, with -1 for no kind; the delegate turns it back
        // into the enum.
        return kind ? int(*kind) : -1;
      }
      case sizeRole:
        return formatByteSize(entry.size);
      case previewableRole:
        return isDocumentPreviewable(entry.name());
      default:
        return {};
    }
  }

 private:
  QList<DocumentArchiveEntry> _entries;
};

// A row of the archive list: the kind's icon, the path over its size, and, on a row that can be
// previewed, the eye of the preview action while the row is under the pointer or selected.
class ArchiveEntryDelegate : public QStyledItemDelegate {
 public:
  static constexpr int kPadding = 8;
  static constexpr int kGap = 4;  // between two rows
  static constexpr int kIcon = 20;

  explicit ArchiveEntryDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // The cached pixmaps carry the theme's colour, so a restyle empties the cache and the next
    // paint draws them anew.
    connect(AppStyle::notifier(), &StyleNotifier::restyled, this, [this] { _icons.clear(); });
  }

  // The height is the larger of both text lines and the icon, plus padding and gap. With lines of
  // 18 and 16 pixels it is max(34, 20) + 16 + 4 = 54.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const int texts = QFontMetrics(titleStyle().font).height() + QFontMetrics(sizeStyle().font).height();
    return {option.rect.width(), std::max(texts, kIcon) + 2 * kPadding + kGap};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The gap is part of the row's rectangle but stays unpainted at its bottom, so the highlights
    // of neighbouring rows do not touch.
    const QRect row = option.rect.adjusted(0, 0, 0, -kGap);
    const bool previewable = index.data(ArchiveEntriesModel::previewableRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool selected = option.state & QStyle::State_Selected;
    if (hovered || selected) {
      p->setPen(Qt::NoPen);
      // A row both selected and hovered gets the stronger tint of the selection.
      p->setBrush(withAlpha(palette::kBlue600, selected ? 32 : 20));
      p->drawRoundedRect(QRectF(row), 8, 8);
    }
    int x = row.left() + kPadding;
    p->drawPixmap(x, row.center().y() - kIcon / 2, icon(index.data(ArchiveEntriesModel::kindRole).toInt()));
    x += kIcon + 12;
    int right = row.right() - kPadding;
    if (previewable && (hovered || selected)) {
      right -= kIcon;
      p->drawPixmap(right, row.center().y() - kIcon / 2, icon(kEyeIcon));
      right -= 12;
    }
    // For a row 400 wide from x = 0, the text starts at 8 + 20 + 12 = 40 and ends at 391, which
    // leaves 351. With the eye drawn at 371 the end moves to 359, which leaves 319. In a very
    // narrow view the difference turns negative and is held at 0.
    const int width = std::max(0, right - x);

    const TextStyle title = titleStyle();
    const TextStyle size = sizeStyle();
    const QFontMetrics titleMetrics(title.font);
    const QFontMetrics sizeMetrics(size.font);
    // The two lines are centred on the row as one block, with the size directly under the path.
    const int top = row.center().y() - (titleMetrics.height() + sizeMetrics.height()) / 2;
    p->setFont(title.font);
    p->setPen(title.color);
    p->drawText(QRect(x, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                elidedToWidth(titleMetrics, index.data(Qt::DisplayRole).toString(), width));
    p->setFont(size.font);
    p->setPen(size.color);
    p->drawText(QRect(x, top + titleMetrics.height(), width, sizeMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, index.data(ArchiveEntriesModel::sizeRole).toString());
    p->restore();
  }

 private:
  // A cache key of its own, apart from the -1 that stands for no kind.
  static constexpr int kEyeIcon = -2;

  static TextStyle titleStyle() {
    MyTextOptions o;
    o.fontWeight = 600;
    return MyText::styleFor(MyTextType::bodyMedium, o);
  }
  static TextStyle sizeStyle() {
    MyTextOptions o;
    o.muted = true;
    return MyText::styleFor(MyTextType::bodySmall, o);
  }

  // The icon of a kind (-1 none, kEyeIcon the preview action's), drawn once for the theme.
  const QPixmap& icon(int kind) const {
    // A std::map leaves its elements in place when others are added, so the returned reference
    // holds until the cache is cleared.
    auto found = _icons.find(kind);
    if (found == _icons.end()) {
      const QColor onSurface = AppTheme::theme().onSurface;
      // kEyeIcon is negative too, so it must be tested before the case for kinds below 0, which
      // would draw the plain file icon for it.
      const QIcon drawn = kind == kEyeIcon ? strokeIcon(stroke_glyph::kEye, onSurface, kIcon)
                          : kind < 0       ? documentKindIcon(std::nullopt, onSurface, kIcon)
                                           : documentKindIcon(DocumentPreviewKind(kind), onSurface, kIcon);
      found = _icons.emplace(kind, drawn.pixmap(kIcon, kIcon)).first;
    }
    return found->second;
  }

  // Mutable because paint() is const and yet fills the cache on first use.
  mutable std::map<int, QPixmap> _icons;
};

// The view of the archive list: rows of one height, so that it never measures the entries; a click,
// Enter or a double-click on a row asks for its entry; the page and end keys move through the list.
class ArchiveEntriesView : public QListView {
 public:
  explicit ArchiveEntriesView(std::function<void(int)> open) : _open(std::move(open)) {
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events come only while a button is held, and the cursor set in
    // mouseMoveEvent() would not follow the pointer.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // A double-click opens the entry by its first click; its second is no click of its own.
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { openAt(index); });
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Enter is accepted even on a row that cannot be previewed, so the key press does not go on to
    // the parent widgets.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      openAt(currentIndex());
      event->accept();
      return;
    }
    QListView::keyPressEvent(event);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    const bool opens = previewable(indexAt(event->position().toPoint()));
    viewport()->setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
  }

 private:
  static bool previewable(const QModelIndex& index) {
    return index.isValid() && index.data(ArchiveEntriesModel::previewableRole).toBool();
  }
  // Clicks and Enter meet here. An invalid index, such as the current one of an empty list, fails
  // previewable() and opens nothing.
  void openAt(const QModelIndex& index) {
    if (previewable(index)) _open(index.row());
  }

  std::function<void(int)> _open;
};

// Home and End (with or without Ctrl) take a scrolled view to its start and its end, as the preview's
// text view does; the area itself turns its pages.
class ScrollEndKeys : public QObject {
 public:
  // The area is also the parent, so the filter is deleted with what it watches. Construction alone
  // has no effect: the caller still has to install the filter on the area.
  explicit ScrollEndKeys(QAbstractScrollArea* area) : QObject(area), _area(area) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != _area || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl and the keypad flag are masked out. If another modifier remains, Shift for example, the
    // key is left to the area.
    if ((key->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier)) != Qt::NoModifier) return false;
    if (key->key() != Qt::Key_Home && key->key() != Qt::Key_End) return false;
    _area->verticalScrollBar()->triggerAction(key->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                                         : QAbstractSlider::SliderToMaximum);
    // Returning true ends the event here, so the area does not handle the key a second time.
    return true;
  }

 private:
  QAbstractScrollArea* _area;
};

}  // namespace

// An absent kind gets the plain file glyph. PDF, Markdown and text leave the switch and share the
// text document glyph below it.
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
  // Rotation turns the picture about its centre instead of its top left corner.
  _item->setTransformOriginPoint(_item->boundingRect().center());
  setScene(scene);
  setDragMode(QGraphicsView::ScrollHandDrag);
  // scale() keeps the point under the pointer in place, which the wheel zoom relies on.
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setFrameShape(QFrame::NoFrame);
  setRenderHint(QPainter::SmoothPixmapTransform);
}

void ImagePanZoomView::setQuarterTurns(int turns) {
  // The second modulo brings negative turns into 0 to 3: for -1 the remainder is -1, plus 4 is 3,
  // and 3 it stays; 5 becomes 1.
  _turns = ((turns % 4) + 4) % 4;
  _item->setRotation(90.0 * _turns);
  // A quarter turn swaps the sides of the picture. A scene rect left to Qt grows with the items
  // but does not shrink, so it is set to the turned picture by hand.
  scene()->setSceneRect(_item->sceneBoundingRect());
  refit();
}

// The zoom is a factor on the fitted size: 1 shows the whole picture, and a value outside 0.5 to 6
// is moved to the nearer bound.
void ImagePanZoomView::setZoom(double zoom) {
  _zoom = std::clamp(zoom, 0.5, 6.0);
  refit();
}

void ImagePanZoomView::refit() {
  // The transform is built from the identity each time, so repeated calls do not multiply their
  // scales. Panning is lost, since the picture is centred again at the end.
  resetTransform();
  const QRectF bounds = _item->sceneBoundingRect();
  // An empty picture would lead to a division by zero, and a viewport without size to a scale of
  // 0. A later resize calls this again.
  if (bounds.isEmpty() || viewport()->width() <= 0 || viewport()->height() <= 0) return;
  // The tighter side decides, less a margin of 2 percent. A picture of 2000 by 1000 in a viewport
  // of 800 by 600 gives min(0.4, 0.6) * 0.98 = 0.392.
  const double fit =
      std::min(viewport()->width() / bounds.width(), viewport()->height() / bounds.height()) * 0.98;
  scale(fit * _zoom, fit * _zoom);
  centerOn(bounds.center());
}

// Each resize fits the picture anew and keeps the zoom factor, but not the panned position.
void ImagePanZoomView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  refit();
}

void ImagePanZoomView::wheelEvent(QWheelEvent* event) {
  // One notch of a common wheel reports 120, so it counts as one step and multiplies the zoom by
  // 1.15; finer devices give fractions of a step.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  const double next = std::clamp(_zoom * std::pow(1.15, steps), 0.5, 6.0);
  // The factor comes from the clamped zoom: one notch up from 5.5 would give 6.325, is held at 6,
  // and scales by 6 / 5.5, about 1.09. At a bound the factor is 1. Going through refit() instead
  // would centre the picture and lose the point under the pointer.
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
  // A widget can be shown more than once; the flag lets only the first time start the decoding.
  if (_started) return;
  _started = true;
  // Decoding starts once the list and its progress indicator are on screen.
  QTimer::singleShot(0, this, [this] { launchIn(this, decode(), QStringLiteral("archive preview")); });
}

QCoro::Task<> ArchivePreviewList::decode() {
  // The state is reset and drawn before the first wait, so the spinner stands in place while the
  // entries are decoded.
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
  // A required password is not yet an error: _loading stays true, and unlockWithPassword() ends it
  // once the user has answered.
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
  // The decode runs on another thread and may outlast this widget, so it captures its data by
  // value. QByteArray and QString share their contents until one is changed, which keeps these
  // copies cheap.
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
    // Cancelling leaves a message and, through _needsPassword, a button in rebuild() that starts
    // this coroutine again.
    _error = translated(kArchivePasswordRequiredKey);
    _needsPassword = true;
  }
  _loading = false;
  rebuild();
}

// Draws the state anew from _loading, _error and _entries, tested in that order, so that a load
// hides an error and an error hides the entries. Callers set the fields first and then call this.
void ArchivePreviewList::rebuild() {
  if (_content) {
    _layout->removeWidget(_content);
    _content->hide();
    // Deletion waits for the event loop, in case code of the old content is still on the call
    // stack.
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
    _content = entriesView();
  }
  _layout->addWidget(_content);
  // Shown now, and taking the keys as soon as it is there, as a text view of the preview does.
  if (isVisible()) _content->show();
  if (!_loading && !_error) _content->setFocus(Qt::OtherFocusReason);
}

QWidget* ArchivePreviewList::entriesView() {
  auto* view = new ArchiveEntriesView([this](int index) { openEntry(index); });
  view->setObjectName(QStringLiteral("archivePreviewScroll"));
  // The model holds its own copy of the entries. Model and delegate are children of the view, so a
  // rebuild that deletes the view removes them with it.
  view->setModel(new ArchiveEntriesModel(_entries, view));
  view->setItemDelegate(new ArchiveEntryDelegate(view));
  // The keys move through the list from its first row; the row is marked once the user moves there.
  view->selectionModel()->setCurrentIndex(view->model()->index(0, 0), QItemSelectionModel::NoUpdate);
  return view;
}

void ArchivePreviewList::openEntry(int index) {
  // The row number comes from the view and is checked against the entries before it is used as an
  // index.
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
  // load() ends in rebuild(), which puts the body into _layout, so the layout has to exist before
  // the load starts.
  launchIn(this, load(), QStringLiteral("document preview"));
}

// Worked out on each call from the name and the content type, not from the bytes, so the kind is
// known before anything is loaded.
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
  // The widget may be deleted during a wait, so this check follows each co_await before a member
  // is touched.
  if (!self) co_return;
  if (!outcome.failed() && (kind() == DocumentPreviewKind::text || kind() == DocumentPreviewKind::markdown)) {
    // Decoded and made ready for its view off the interface thread while the spinner turns: a text of
    // 25 MB takes some tenths of a second to read through.
    auto preparing = runInBackground([bytes = *outcome.value, highlight = kind() == DocumentPreviewKind::text,
                                      palette = ZenmorLogPalette::fromContentTheme()] {
      // The work uses only its captures. The bytes, the flag and the palette were read on the
      // interface thread, when the lambda was made.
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
    // A null picture is not treated as an error at this point; imageBody() shows the failure text
    // for it.
    _picture = std::move(picture);
  }
  // Loading ends only now, with the text or the picture ready, because the bodies made by
  // rebuild() read them.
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
    // The body keeps a short text in place of the document, while the notifier is given the
    // exception itself.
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

// Shows the first state that applies: loading, error, no bytes, unknown kind, or the body for the
// kind. The prepared text is given away to the view and dropped at the end, so a text or Markdown
// body needs a fresh load() before each call that builds it.
void DocumentPreviewView::rebuild() {
  if (_body) {
    _layout->removeWidget(_body);
    _body->hide();
    _body->deleteLater();
  }
  // The toggles and the stack belong to the old body. Dropping the pointers keeps setShowSource()
  // from reaching widgets that are about to be deleted.
  _markdownToggles.clear();
  _markdownStack = nullptr;
  QWidget* keys = nullptr;
  if (_loading) {
    auto* spinner = new BusySpinner(32, 3);
    spinner->setObjectName(QStringLiteral("documentPreviewSpinner"));
    _body = centredInPreview(spinner);
  } else if (_error) {
    _body = centredText(*_error, "documentPreviewError", true);
  } else if (!_bytes || _bytes->isEmpty()) {
    // Tested before the kind, so an empty document is called empty even if its kind could not be
    // shown.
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
        // markdownBody() has already chosen the page, rendered or source, so the focus goes to the
        // one on view.
        keys = _markdownStack->currentWidget();
        break;
      case DocumentPreviewKind::text:
        _body = documentPreviewTextView(_preparedText);
        keys = _body;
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
  // The keys go to the text at once: Page Down turns its first page without a click into it.
  if (keys) keys->setFocus(Qt::OtherFocusReason);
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
  // The count is kept here as well as in the view, so that imageBody() can hand it to the view it
  // makes.
  _quarterTurns = (_quarterTurns + 1) % 4;
  if (_image) _image->setQuarterTurns(_quarterTurns);
}

void DocumentPreviewView::rotateCounterClockwise() {
  // Adding 3 is one step back modulo 4 without a negative remainder: 0 becomes 3, and 2 becomes 1.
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
  // The order matters: index 0 is the rendered view and index 1 the source, here, in the stack and
  // in restyleMarkdownToggles().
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
  // The first page is the rendered text, or a note if the text is blank, and the source comes
  // last. A text too long for the renderer has the source as its sole page.
  _markdownStack = new QStackedLayout(stack);
  // all_of is true for an empty range, so a text without characters counts as blank too.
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
    scroll->setFocusPolicy(Qt::StrongFocus);
    scroll->installEventFilter(new ScrollEndKeys(scroll));
    _markdownStack->addWidget(scroll);
  }
  _markdownStack->addWidget(documentPreviewTextView(_preparedText));
  column->addWidget(stack, 1);
  // The wanted page is held to the last one there is. With the source alone, count() - 1 is 0, so
  // page 0 is shown in either mode.
  _markdownStack->setCurrentIndex(std::min(_showSource ? 1 : 0, _markdownStack->count() - 1));
  restyleMarkdownToggles();
  return box;
}

void DocumentPreviewView::setShowSource(bool source) {
  // The choice is stored even when no stack exists, so a Markdown body built later opens in that
  // mode.
  _showSource = source;
  if (_markdownStack) {
    _markdownStack->setCurrentIndex(std::min(source ? 1 : 0, _markdownStack->count() - 1));
    // Without this the keys would stay with the clicked toggle and not scroll the page now shown.
    _markdownStack->currentWidget()->setFocus(Qt::OtherFocusReason);
  }
  restyleMarkdownToggles();
}

void DocumentPreviewView::restyleMarkdownToggles() {
  const QColor onSurface = AppTheme::theme().onSurface;
  for (int i = 0; i < _markdownToggles.size(); ++i) {
    // Toggle 1 stands for the source, so a toggle is current when both sides agree: with
    // _showSource false, (0 == 1) is false as well and toggle 0 is marked.
    const bool current = (i == 1) == _showSource;
    // The background's name is taken as #AARRGGBB because a plain name() would drop the alpha and
    // paint the tint at full strength.
    _markdownToggles[i]->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: %2; font-weight: %3; border: none; border-radius: 8px; }")
            .arg(current ? withAlpha(palette::kBlue600, 26).name(QColor::HexArgb)
                         : QStringLiteral("transparent"),
                 current ? palette::kBlue600.name() : onSurface.name(),
                 current ? QStringLiteral("700") : QStringLiteral("500")));
  }
}

// load() runs this on a background thread, so it gets what it needs as arguments and touches no
// widget. Highlighting takes both the caller's wish and a text recognised as a log; without the
// wish the text is not examined for it.
DocumentPreviewText documentPreviewTextData(const QByteArray& bytes, bool highlightLogs,
                                            const ZenmorLogPalette& palette) {
  DocumentPreviewText out;
  out.text = decodeDocumentPreviewText(bytes);
  out.prepared =
      OutsideTextView::prepare(out.text, highlightLogs && isZenmorHighlightableLog(out.text), palette);
  return out;
}

// Prepares the text on the calling thread and takes highlight as given, without testing whether
// the text is a log. load() goes through documentPreviewTextData() and the other overload instead,
// which keeps the preparation off the interface thread.
QPlainTextEdit* documentPreviewTextView(const QString& text, bool highlight) {
  return documentPreviewTextView(
      OutsideTextView::prepare(text, highlight, ZenmorLogPalette::fromContentTheme()));
}

// prepared must not be null, since it is read at once.
QPlainTextEdit* documentPreviewTextView(std::shared_ptr<const OutsideTextView::Prepared> prepared) {
  QFont font(QStringLiteral("monospace"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(13);
  OutsideTextView::Options options;
  options.font = font;
  options.lineHeightPercent = 145;
  // Read before the next line moves the pointer into the view, after which it must not be used.
  const bool highlight = prepared->logLines != nullptr;
  auto* view = new OutsideTextView(std::move(prepared), options);
  view->setObjectName(QStringLiteral("documentPreviewText"));
  // With the bar in place from the start, the width left for the text does not depend on its
  // length.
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
  // Loading starts in this constructor, so it is under way before the dialog opens. The name is
  // copied, not moved, because the title below still needs it.
  auto* content = new DocumentPreviewView(name, std::move(loadBytes), contentType);
  ReportModalOptions options;
  // The title shows the name plainly; the kind and the bytes go by the name as stored.
  options.title =
      tr_(QStringLiteral("ws_document_preview_title"), {{QStringLiteral("name"), plainShownName(name)}});
  options.initialWidth = 920;
  options.initialHeight = 680;
  options.minWidth = 480;
  options.minHeight = 360;
  dialog->setContent(new ReportModalTemplate(content, options));
  // The coroutine stays suspended until the dialog closes, so a caller that awaits it goes on only
  // then.
  co_await runModalDialog(dialog);
}
