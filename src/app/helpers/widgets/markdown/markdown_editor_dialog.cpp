/*
 * Shows a markdown text in a modal dialog and, unless it is read-only, lets the user edit it
 * beside a live preview. The text lives in two places, the controller that the input edits and
 * _currentText, which the preview is drawn from. Typing travels from the input through
 * onTextChanged to rebuildPreview, while a check box clicked in the preview travels back through
 * toggleTask into the controller. The preview, handle and input sit in a body without a Qt layout,
 * so layoutBody places them by hand after a change of mode, size or split. The result is the saved
 * text, or nothing when the dialog is dismissed.
 */
#include "helpers/widgets/markdown/markdown_editor_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/modal_ime_geometry.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"
#include "helpers/widgets/markdown/markdown_text_input.h"

namespace {

// Both the handle's fixed height and the space that availableHeight() and layoutBody() reserve for
// it, so the three stay in step.
constexpr int kHandleHeight = 8;

// The drag handle: a short rounded bar in the middle of an 8 px strip.
class SplitHandle : public QWidget {
 public:
  SplitHandle() {
    setObjectName(QStringLiteral("markdownSplitHandle"));
    setFixedHeight(kHandleHeight);
    setCursor(Qt::SizeVerCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(AppTheme::theme().onSurface, 60));
    // Centred in whatever width the strip has: at 800 px wide the bar spans x 380 to 420 and y 2
    // to 6.
    p.drawRoundedRect(QRectF((width() - 40) / 2.0, (height() - 4) / 2.0, 40, 4), 2, 2);
  }
};

}  // namespace

// A read-only dialog is forced into view mode here and again in setMode(). It gets no chips,
// handle or input, and layoutBody() relies on this, because its edit and split branches use the
// input without a check.
MarkdownEditorDialog::MarkdownEditorDialog(AppModalDialog* dialog, const QString& text, bool readOnly,
                                           MarkdownEditorMode mode, QWidget* parent)
    : QWidget(parent),
      _dialog(dialog),
      _readOnly(readOnly),
      _mode(readOnly ? MarkdownEditorMode::view : mode),
      _currentText(text) {
  setObjectName(QStringLiteral("markdownEditorDialog"));
  // Created before the input and the footer, which both work on it.
  _controller = new MarkdownTextController(text, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!_readOnly) {
    column->addWidget(modeToggle());
    column->addSpacing(10);
  }

  _body = new QWidget;
  _body->setObjectName(QStringLiteral("markdownEditorBody"));
  // The column layout sizes the body, but nothing sizes the body's children; the filter watches
  // its resizes to place them again.
  _body->installEventFilter(this);
  column->addWidget(_body, 1);

  _previewBox = new QFrame(_body);
  _previewBox->setObjectName(QStringLiteral("markdownPreview"));
  // The selector names the object because a scroll area is a QFrame too: a plain QFrame rule would
  // also draw the border around the one inside.
  _previewBox->setStyleSheet(
      QStringLiteral("QFrame#markdownPreview { border: 1px solid %1; border-radius: 8px; }")
          .arg(withAlpha(palette::kBlue600, 80).name(QColor::HexArgb)));
  auto* previewLayout = new QVBoxLayout(_previewBox);
  previewLayout->setContentsMargins(10, 10, 10, 10);
  _previewScroll = new QScrollArea;
  _previewScroll->setFrameShape(QFrame::NoFrame);
  _previewScroll->setWidgetResizable(true);
  _previewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _previewScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  _previewScroll->viewport()->setAutoFillBackground(false);
  previewLayout->addWidget(_previewScroll);

  if (!_readOnly) {
    _handle = new SplitHandle;
    _handle->setParent(_body);
    _handle->installEventFilter(this);
    _input = new MarkdownTextInput(
        _controller, [this](const QString& t) { onTextChanged(t); }, allMarkdownToolbarActions(), _body);
  }

  column->addSpacing(16);
  column->addWidget(footer());
  // The controller and _currentText start out equal, so onTextChanged() would see no change; the
  // first preview has to be built explicitly.
  rebuildPreview();
  setMode(_mode);
}

QWidget* MarkdownEditorDialog::modeToggle() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  // The order must match the numeric values of MarkdownEditorMode and the glyphs in
  // restyleChips(), which compares a chip's position with int(_mode).
  const std::pair<MarkdownEditorMode, const char*> modes[] = {
      {MarkdownEditorMode::view, "markdown_editor_view"},
      {MarkdownEditorMode::edit, "markdown_editor_edit"},
      {MarkdownEditorMode::split, "markdown_editor_split"},
  };
  const char* names[] = {"markdownModeView", "markdownModeEdit", "markdownModeSplit"};
  for (int i = 0; i < 3; ++i) {
    auto* chip = new QPushButton(tr_(QString::fromLatin1(modes[i].second)));
    chip->setObjectName(QString::fromLatin1(names[i]));
    chip->setFlat(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setMinimumHeight(36);
    const MarkdownEditorMode mode = modes[i].first;
    connect(chip, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
    layout->addWidget(chip, 1);
    _chips.append(chip);
  }
  return row;
}

void MarkdownEditorDialog::restyleChips() {
  const QColor onSurface = AppTheme::theme().onSurface;
  static const QByteArray glyphs[] = {
      "<path d='M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z'/><circle cx='12' cy='12' r='3'/>",
      "<path d='M4 20h4L19 9l-4-4L4 16zM13 7l4 4'/>",
      "<path d='M3 5h18v14H3zM3 12h18'/>",
  };
  for (int i = 0; i < _chips.size(); ++i) {
    const bool current = int(_mode) == i;
    // The style sheet colours the label but not the icon, so the icon is drawn again in the
    // matching colour on every change of mode.
    static_cast<QPushButton*>(_chips[i])->setIcon(
        strokeIcon(glyphs[i], current ? palette::kBlue600 : onSurface, 16));
    static_cast<QPushButton*>(_chips[i])->setIconSize(QSize(16, 16));
    _chips[i]->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: %2; font-weight: %3; border: none; border-radius: 8px; }")
            .arg(current ? withAlpha(palette::kBlue600, 26).name(QColor::HexArgb)
                         : QStringLiteral("transparent"),
                 current ? palette::kBlue600.name() : onSurface.name(),
                 current ? QStringLiteral("700") : QStringLiteral("500")));
  }
}

QWidget* MarkdownEditorDialog::footer() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto add = [&](QWidget* button) {
    button->setFixedWidth(260);
    column->addWidget(button, 0, Qt::AlignHCenter);
  };
  if (_readOnly) {
    auto* close = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("close")), Qt::white));
    close->setObjectName(QStringLiteral("markdownEditorClose"));
    close->setOnPressed([this] {
      if (_dialog) _dialog->reject();
    });
    add(close);
    return box;
  }
  auto* save = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("save")), Qt::white));
  save->setObjectName(QStringLiteral("markdownEditorSave"));
  save->setOnPressed([this] {
    // The saved text is taken from the controller, and it has to arrive as a QString, the exact
    // type showMarkdownEditorDialog() looks for in the result.
    if (_dialog) _dialog->closeWith(_controller->text());
  });
  add(save);
  auto* cancel = new FormOutlinedButton(buttonLabel(tr_(QStringLiteral("cancel")), AppTheme::primaryColor()));
  cancel->setObjectName(QStringLiteral("markdownEditorCancel"));
  cancel->setOnPressed([this] {
    if (_dialog) _dialog->reject();
  });
  add(cancel);
  return box;
}

void MarkdownEditorDialog::setMode(MarkdownEditorMode mode) {
  if (_readOnly) mode = MarkdownEditorMode::view;
  _mode = mode;
  restyleChips();
  layoutBody();
}

void MarkdownEditorDialog::onTextChanged(const QString& text) {
  // Selection-only notifications cost nothing.
  if (text == _currentText) return;
  _currentText = text;
  rebuildPreview();
}

// The index counts tasks over the whole text, as BroadcastMarkdownBody reports it. An index
// without a task leaves everything as it was.
void MarkdownEditorDialog::toggleTask(int index) {
  if (_readOnly) return;
  const std::optional<QString> next = toggleMarkdownTaskList(_currentText, index);
  if (!next) return;
  const int n = int(next->size());
  int base = _controller->selectionBase();
  int extent = _controller->selectionExtent();
  // A negative offset means there is no selection, and the caret then goes to the end; otherwise
  // both ends are kept, limited to the new length so that they stay inside the text.
  if (base < 0 || extent < 0) {
    base = extent = n;
  } else {
    base = std::min(base, n);
    extent = std::min(extent, n);
  }
  // Set before the controller, so that a change notification from setValue() finds equal text in
  // onTextChanged() and returns. That is why the preview is rebuilt explicitly below.
  _currentText = *next;
  _controller->setValue(*next, base, extent);
  rebuildPreview();
}

// Switches the scroll area between a placeholder, for a text that is empty or only whitespace, and
// a rendered body. Since setWidget() deletes the widget it replaces, the pointer to the old one
// must be cleared at each switch, or a later call would use a deleted object. While the text stays
// on the same side, the existing widget is kept.
void MarkdownEditorDialog::rebuildPreview() {
  const bool empty = _currentText.trimmed().isEmpty();
  if (empty) {
    if (!_emptyText) {
      MyTextOptions o;
      o.muted = true;
      auto* text = new MyText(tr_(QStringLiteral("markdown_editor_empty")), MyTextType::bodyMedium, o);
      text->setObjectName(QStringLiteral("markdownEditorEmpty"));
      _emptyText = text;
      _previewScroll->setWidget(_emptyText);  // deletes a rendered body
      // Has to follow setWidget(), which turns the background fill on.
      _emptyText->setAutoFillBackground(false);
      _rendered = nullptr;
    }
    return;
  }
  if (!_rendered) {
    std::function<void(int)> onToggle;
    if (!_readOnly) onToggle = [this](int index) { toggleTask(index); };
    _rendered = new BroadcastMarkdownBody(_currentText, onToggle);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_rendered);
    // The scroll area stretches the holder to at least its own height; the stretch takes up the
    // spare room and keeps a short text at the top.
    layout->addStretch(1);
    _previewScroll->setWidget(holder);  // deletes the empty text
    holder->setAutoFillBackground(false);
    _emptyText = nullptr;
    return;
  }
  _rendered->setText(_currentText);
}

// The height the preview and input share in split mode, without the handle: a body of 408 px gives
// 400. A body with no height counts as 400 and gives 392, and one lower than the handle gives 0.
double MarkdownEditorDialog::availableHeight() const {
  const double h = _body->height();
  const double bounded = (std::isfinite(h) && h > 0) ? h : 400;
  return std::max(0.0, bounded - kHandleHeight);
}

void MarkdownEditorDialog::layoutBody() {
  const int w = _body->width();
  const int h = _body->height();
  // A local copy, so that an open phone keyboard turns split into edit for this layout alone:
  // _mode and the highlighted chip stay on split, which returns at the next layout once the
  // keyboard is closed.
  MarkdownEditorMode shown = _mode;
  if (shown == MarkdownEditorMode::split && modalPhoneKeyboardOpen(ModalMetrics::of(this)))
    shown = MarkdownEditorMode::edit;
  _previewBox->setVisible(shown != MarkdownEditorMode::edit);
  if (_handle) _handle->setVisible(shown == MarkdownEditorMode::split);
  if (_input) _input->setVisible(shown != MarkdownEditorMode::view);
  switch (shown) {
    case MarkdownEditorMode::view:
      _previewBox->setGeometry(0, 0, w, h);
      break;
    case MarkdownEditorMode::edit:
      _input->setGeometry(0, 0, w, h);
      break;
    case MarkdownEditorMode::split: {
      const double available = availableHeight();
      // With 400 px available and a fraction of 0.5, the preview takes 0 to 200, the handle 200 to
      // 208 and the input the 200 px below. The limits leave each pane at least a fifth, here 80
      // px.
      const int top =
          int(std::round(std::clamp(_splitFraction * available, 0.2 * available, 0.8 * available)));
      _previewBox->setGeometry(0, 0, w, top);
      _handle->setGeometry(0, top, w, kHandleHeight);
      _input->setGeometry(0, top + kHandleHeight, w, std::max(0, int(available) - top));
      break;
    }
  }
}

// Turns a movement in pixels into a share of the available height, so the split keeps its
// proportions when the dialog is resized. With 400 px available, 40 px down moves 0.5 to 0.6. The
// early return avoids dividing by zero.
void MarkdownEditorDialog::dragHandleBy(double dy) {
  const double available = availableHeight();
  if (available <= 0) return;
  _splitFraction = std::clamp(_splitFraction + dy / available, 0.2, 0.8);
  layoutBody();
}

void MarkdownEditorDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutBody();
}

bool MarkdownEditorDialog::eventFilter(QObject* watched, QEvent* event) {
  // Not consumed: the event goes on to the base class and the body still handles its own resize.
  if (watched == _body && event->type() == QEvent::Resize) layoutBody();
  if (watched == _handle) {
    // The handle gets every kind of event: only a mouse event may be read as one.
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Global coordinates, because the handle moves under the pointer during a drag and
        // positions relative to it would shift along.
        if (mouse->button() == Qt::LeftButton) _dragFrom = mouse->globalPosition().y();
        return true;
      }
      case QEvent::MouseMove:
        if (_dragFrom) {
          const double y = static_cast<QMouseEvent*>(event)->globalPosition().y();
          dragHandleBy(y - *_dragFrom);
          // Each move is measured from the one before, so dragHandleBy() receives steps and not
          // the distance from the press.
          _dragFrom = y;
        }
        return true;
      case QEvent::MouseButtonRelease:
        _dragFrom.reset();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Completes when the dialog closes. Saving an emptied text yields an empty string, which callers
// must tell apart from nullopt, the outcome of closing without saving.
QCoro::Task<std::optional<QString>> showMarkdownEditorDialog(QWidget* parent, MarkdownEditorMode mode,
                                                             QString text, bool readOnly, QString title) {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("markdownEditorModal"));
  auto* content = new MarkdownEditorDialog(dialog, text, readOnly, mode);
  ReportModalOptions options;
  options.title = title;
  options.initialWidth = 800;
  options.initialHeight = 560;
  options.minWidth = 480;
  options.minHeight = 420;
  options.fillPhoneScreen = true;
  dialog->setContent(new ReportModalTemplate(content, options));
  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null instead of throwing when the result is empty or holds
  // another type, so a dismissed dialog falls through to nullopt.
  if (const QString* saved = std::any_cast<QString>(&result)) co_return *saved;
  co_return std::nullopt;
}
