/*
 * Builds a markdown source editor: a toolbar that scrolls sideways above a plain text field, both
 * working on a shared controller that holds the text and the selection. An edit or cursor move in
 * the field goes to the controller, whose changed signal makes the widget remember the selection
 * and call the owner's callback; a change made elsewhere takes the opposite way into the field.
 * The _syncing flag marks which direction is running, so that one does not set off the other. A
 * toolbar action reads text from the controller and the remembered selection, has FormatMarkdown
 * rewrite the text, and stores the result in the controller rather than in the field. Links and
 * tables first ask for their values in a dialog run as a coroutine, which may outlive the widget.
 */
#include "helpers/widgets/markdown/markdown_text_input.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/kit/outside_text_edit.h"

namespace {

// Alpha runs from 0 to 255; this code uses 16 for a faint background up to 200 for the overflow
// triangles.
QColor accentAt(int alpha) {
  QColor c = palette::kBlue600;
  c.setAlpha(alpha);
  return c;
}

// The glyph of a toolbar action, drawn as strokes on a 24 × 24 grid.
const char* glyphOf(MarkdownType type) {
  switch (type) {
    case MarkdownType::bold:
      return "M7 5h6a3.5 3.5 0 0 1 0 7H7zM7 12h7a3.5 3.5 0 0 1 0 7H7z";
    case MarkdownType::italic:
      return "M10 5h8M6 19h8M14 5l-4 14";
    case MarkdownType::strikethrough:
      return "M4 12h16M16 7a4 3 0 0 0-4-2c-2.5 0-4 1.2-4 3M8 17a4 3 0 0 0 4 2c2.5 0 4-1.2 4-3";
    case MarkdownType::link:
      return "M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 "
             "5.7l1-1";
    case MarkdownType::heading:
      return "M6 5v14M18 5v14M6 12h12";
    case MarkdownType::list:
      return "M9 6h11M9 12h11M9 18h11M4 6h.01M4 12h.01M4 18h.01";
    case MarkdownType::code:
      return "M8 8l-4 4 4 4M16 8l4 4-4 4";
    case MarkdownType::blockquote:
      return "M6 17h4v-4H6v-2a3 3 0 0 1 3-3M14 17h4v-4h-4v-2a3 3 0 0 1 3-3";
    case MarkdownType::separator:
      return "M4 12h16";
    case MarkdownType::image:
      return "M3 5h18v14H3zM3 16l5-5 4 4 3-3 6 6";
    case MarkdownType::table:
      return "M3 5h18v14H3zM3 10h18M3 15h18M9 5v14M15 5v14";
    case MarkdownType::alignLeft:
      return "M4 6h16M4 10h10M4 14h16M4 18h10";
    case MarkdownType::alignCenter:
      return "M4 6h16M7 10h10M4 14h16M7 18h10";
    case MarkdownType::alignRight:
      return "M4 6h16M10 10h10M4 14h16M10 18h10";
    case MarkdownType::color:
      return "M6 18l6-14 6 14M8.5 12h7M4 21h16";
    case MarkdownType::fontSize:
      return "M4 7V5h10v2M9 5v14M7 19h4M14 12v-1h6v1M17 11v8M15.5 19h3";
  }
  // Reached only by a value without a case above; the icon then gets an empty path.
  return "";
}

QIcon glyphIcon(const char* path, const QColor& color, int size) {
  // The path sits inside a single-quoted attribute, so it must not contain a single quote itself.
  return strokeIcon(QByteArrayLiteral("<path d='") + path + "'/>", color, size);
}

// The key serves twice: as the translation key of the tooltip and, through toolName, as the source
// of the button's object name. Renaming a key therefore renames the button too.
QString tooltipKey(MarkdownType type) {
  switch (type) {
    case MarkdownType::bold:
      return QStringLiteral("markdown_editor_bold");
    case MarkdownType::italic:
      return QStringLiteral("markdown_editor_italic");
    case MarkdownType::strikethrough:
      return QStringLiteral("markdown_editor_strikethrough");
    case MarkdownType::link:
      return QStringLiteral("markdown_editor_link");
    case MarkdownType::heading:
      return QStringLiteral("markdown_editor_heading");
    case MarkdownType::list:
      return QStringLiteral("markdown_editor_list");
    case MarkdownType::code:
      return QStringLiteral("markdown_editor_code");
    case MarkdownType::blockquote:
      return QStringLiteral("markdown_editor_quote");
    case MarkdownType::separator:
      return QStringLiteral("markdown_editor_separator");
    case MarkdownType::image:
      return QStringLiteral("markdown_editor_image");
    case MarkdownType::table:
      return QStringLiteral("markdown_editor_table");
    case MarkdownType::alignLeft:
      return QStringLiteral("markdown_editor_align_left");
    case MarkdownType::alignCenter:
      return QStringLiteral("markdown_editor_align_center");
    case MarkdownType::alignRight:
      return QStringLiteral("markdown_editor_align_right");
    case MarkdownType::color:
      return QStringLiteral("markdown_editor_text_color");
    case MarkdownType::fontSize:
      return QStringLiteral("markdown_editor_text_size");
  }
  return {};
}

QString toolName(MarkdownType type) {
  // Cuts the common prefix off the key, so "markdown_editor_bold" gives "markdownTool_bold". The
  // name follows the key and not the enum: blockquote becomes "markdownTool_quote". Every key has
  // to start with that prefix for the cut to fall in the right place.
  return QStringLiteral("markdownTool_") + tooltipKey(type).mid(QStringLiteral("markdown_editor_").size());
}

// A triangle in the accent colour pointing to the hidden part of the toolbar.
class ToolbarOverflowHint : public QWidget {
 public:
  ToolbarOverflowHint(bool right, std::function<void()> onClick)
      : _right(right), _onClick(std::move(onClick)) {
    setObjectName(right ? QStringLiteral("markdownToolbarRightHint")
                        : QStringLiteral("markdownToolbarLeftHint"));
    setFixedSize(32, 44);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect().center();
    QPainterPath path;
    // The sign of dx mirrors the triangle: the tip lies 5 pixels from the centre on the pointing
    // side, and the 16 pixel high base 5 pixels on the other side.
    const double dx = _right ? 5 : -5;
    path.moveTo(c.x() + dx, c.y());
    path.lineTo(c.x() - dx, c.y() - 8);
    path.lineTo(c.x() - dx, c.y() + 8);
    path.closeSubpath();
    p.fillPath(path, accentAt(200));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a release inside the widget counts, so a press can be called off by dragging away, as
    // with an ordinary button.
    if (rect().contains(event->position().toPoint()) && _onClick) _onClick();
  }

 private:
  bool _right;
  std::function<void()> _onClick;
};

MyText* inputLabel(const QString& text, std::optional<QColor> color = {}, int weight = 600) {
  MyTextOptions o;
  o.fontWeight = weight;
  o.color = color;
  o.softWrap = false;
  return new MyText(text, MyTextType::bodyMedium, o);
}

// A caption over a one-line field.
QWidget* labelledField(const QString& captionKey, QLineEdit* field) {
  // The box has no parent yet; the layout it is added to adopts it. The field becomes a child of
  // the box and is deleted with it.
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  MyTextOptions o;
  o.muted = true;
  column->addWidget(new MyText(tr_(captionKey), MyTextType::bodySmall, o));
  field->setMinimumHeight(40);
  column->addWidget(field);
  return box;
}

FormModalOptions dialogFrame(const QString& titleKey) {
  FormModalOptions o;
  o.title = tr_(titleKey);
  o.width = 440;
  o.minWidth = 320;
  o.maxWidth = 480;
  o.minHeight = 280;
  return o;
}

// The primary action and "cancel" under each other, 260 wide and centred.
QWidget* stackedFormActions(const QString& labelKey, AppModalDialog* dialog) {
  // Both buttons end the dialog with a bool, the type runFormDialog looks for in the result: true
  // for the action, false for cancel.
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* ok = new FormPrimaryButton(inputLabel(tr_(labelKey), QColor(Qt::white)));
  ok->setObjectName(QStringLiteral("markdownDialogOk"));
  ok->setOnPressed([dialog] { dialog->closeWith(true); });
  auto* cancel = new FormOutlinedButton(inputLabel(tr_(QStringLiteral("cancel")), AppTheme::primaryColor()));
  cancel->setObjectName(QStringLiteral("markdownDialogCancel"));
  cancel->setOnPressed([dialog] { dialog->closeWith(false); });
  // The casts give both buttons one common type, without which the braced list could not be
  // deduced.
  for (QWidget* b : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)}) {
    b->setFixedWidth(260);
    column->addWidget(b, 0, Qt::AlignHCenter);
  }
  return box;
}

// Shows a form dialog of the toolbar and tells whether it closed with its action.
QCoro::Task<bool> runFormDialog(AppModalDialog* dialog, const QString& titleKey, QWidget* body) {
  auto* frame = new FormModalTemplate(body, dialogFrame(titleKey));
  // Submitting the form closes the dialog with the same value as the primary button, so both ways
  // of confirming look alike to the caller.
  dialog->setContent(new FormSubmitScope(frame, [dialog] { dialog->closeWith(true); }));
  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null instead of throwing when the result is empty or holds
  // another type. A dialog that closed without a bool therefore counts as not confirmed.
  const bool* answer = std::any_cast<bool>(&result);
  co_return answer&&* answer;
}

}  // namespace

MarkdownTextController::MarkdownTextController(const QString& text, QObject* parent)
    : QObject(parent), _text(text) {}

void MarkdownTextController::setValue(const QString& text, int base, int extent) {
  // Unchanged values send no signal. The field reports one edit through several signals, and this
  // check drops the repeats; it also ends the round trip once both sides agree.
  if (text == _text && base == _base && extent == _extent) return;
  _text = text;
  _base = base;
  _extent = extent;
  // Sent after all three fields are stored, because the slots read text and selection back from
  // the controller during this call.
  emit changed();
}

// The order here is the order of the buttons when the list is handed to MarkdownTextInput, which
// adds them one by one.
QList<MarkdownType> allMarkdownToolbarActions() {
  return {MarkdownType::bold,        MarkdownType::italic,     MarkdownType::strikethrough,
          MarkdownType::heading,     MarkdownType::link,       MarkdownType::list,
          MarkdownType::code,        MarkdownType::blockquote, MarkdownType::separator,
          MarkdownType::image,       MarkdownType::table,      MarkdownType::alignLeft,
          MarkdownType::alignCenter, MarkdownType::alignRight, MarkdownType::color,
          MarkdownType::fontSize};
}

MarkdownTextInput::MarkdownTextInput(MarkdownTextController* controller,
                                     std::function<void(const QString&)> onChanged,
                                     QList<MarkdownType> actions, QWidget* parent)
    : QFrame(parent), _controller(controller), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("markdownTextInput"));
  const ToolkitTheme& theme = AppTheme::theme();
  // The selector names this one frame, so that the border and background do not spread to the
  // child frames.
  setStyleSheet(
      QStringLiteral("QFrame#markdownTextInput { background: %1; border: 1px solid %2; border-radius: 8px; }")
          .arg(theme.surface.name(), accentAt(80).name(QColor::HexArgb)));
  auto* column = new QVBoxLayout(this);
  // One pixel on each side keeps the children from painting over the border.
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  // Has to come before the field is filled: it creates _toolbar, which is disabled further down
  // when the text is too long.
  column->addWidget(buildToolbar(actions));
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(accentAt(50).name(QColor::HexArgb)));
  column->addWidget(divider);

  _editor = new QPlainTextEdit;
  _editor->setObjectName(QStringLiteral("markdownEditorField"));
  _editor->setFrameShape(QFrame::NoFrame);
  _editor->setFont(MyText::styleFor(MyTextType::bodyLarge, {}).font);
  _editor->document()->setDocumentMargin(0);
  _editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; padding: 8px 10px; }"));
  column->addWidget(_editor, 1);

  // The field is filled before its signals are connected, so the first text is not reported back
  // to the controller as an edit.
  setOutsideText(_editor, controller->text());
  // A text too long to edit here is only shown: the toolbar has nothing to work on.
  if (outsideTextTooLong(_editor)) _toolbar->setEnabled(false);
  // A negative base means that the controller has no selection yet; the field then keeps its own
  // cursor.
  if (controller->selectionBase() >= 0) syncFromController();
  // Three signals share one slot because text, cursor and selection travel together as one value.
  // One keystroke can fire more than one of them, and setValue ignores those that bring nothing
  // new.
  connect(_editor, &QPlainTextEdit::textChanged, this, &MarkdownTextInput::syncToController);
  connect(_editor, &QPlainTextEdit::cursorPositionChanged, this, &MarkdownTextInput::syncToController);
  connect(_editor, &QPlainTextEdit::selectionChanged, this, &MarkdownTextInput::syncToController);
  connect(controller, &MarkdownTextController::changed, this, &MarkdownTextInput::onController);
}

MarkdownTextInput::~MarkdownTextInput() {
  // Cuts the link before the child widgets go, so that a change in a controller that lives on
  // cannot reach onController during destruction.
  if (_controller) disconnect(_controller, nullptr, this, nullptr);
}

QWidget* MarkdownTextInput::buildToolbar(const QList<MarkdownType>& actions) {
  auto* bar = new QWidget;
  bar->setFixedHeight(44);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  _leftHint = new ToolbarOverflowHint(false, [this] { nudgeToolbar(false); });
  _rightHint = new ToolbarOverflowHint(true, [this] { nudgeToolbar(true); });
  // Both hints start hidden, matching a toolbar whose overflow is not measured yet;
  // syncToolbarOverflow shows them once the scroll range is known.
  _leftHint->hide();
  _rightHint->hide();

  auto* tools = new QWidget;
  tools->setObjectName(QStringLiteral("markdownToolbarTools"));
  auto* toolRow = new QHBoxLayout(tools);
  toolRow->setContentsMargins(4, 0, 4, 0);
  toolRow->setSpacing(0);
  for (MarkdownType type : actions) toolRow->addWidget(toolFor(type));
  toolRow->addStretch(1);

  _toolbar = new QScrollArea;
  _toolbar->setObjectName(QStringLiteral("markdownToolbar"));
  _toolbar->setFrameShape(QFrame::NoFrame);
  // The bar is hidden but still holds the position and range of the scroll, which the hints, the
  // wheel and the nudge all work with.
  _toolbar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _toolbar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the row of tools grow to the width of the viewport, where the trailing stretch keeps the
  // buttons on the left. When the buttons need more room than that, the row keeps its minimum
  // width and scrolls.
  _toolbar->setWidgetResizable(true);
  _toolbar->setWidget(tools);
  _toolbar->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  _toolbar->viewport()->setAutoFillBackground(false);
  tools->setAutoFillBackground(false);
  // Wheel events arrive at the viewport, not at the scroll area. The filter compares against
  // _toolbar, so it is installed after that is set.
  _toolbar->viewport()->installEventFilter(this);
  QScrollBar* bar_ = _toolbar->horizontalScrollBar();
  connect(bar_, &QScrollBar::valueChanged, this, &MarkdownTextInput::syncToolbarOverflow);
  // The range changes when the widget is resized and also when the heading levels fold out or in,
  // so the hints follow both.
  connect(bar_, &QScrollBar::rangeChanged, this, &MarkdownTextInput::syncToolbarOverflow);

  row->addWidget(_leftHint);
  row->addWidget(_toolbar, 1);
  row->addWidget(_rightHint);
  return bar;
}

QToolButton* MarkdownTextInput::toolButton(MarkdownType type, std::function<void()> onPress) {
  auto* button = new QToolButton;
  button->setObjectName(toolName(type));
  button->setIcon(glyphIcon(glyphOf(type), palette::kBlue600, 18));
  button->setIconSize(QSize(18, 18));
  button->setAutoRaise(true);
  button->setFixedSize(36, 36);
  button->setToolTip(tr_(tooltipKey(type)));
  // A click must not take the focus from the text field, or the user could not type on after using
  // a tool.
  button->setFocusPolicy(Qt::NoFocus);
  // An empty function leaves the click unconnected; menuTool relies on this to attach its own
  // handler.
  if (onPress) connect(button, &QToolButton::clicked, this, std::move(onPress));
  return button;
}

QWidget* MarkdownTextInput::toolFor(MarkdownType type) {
  switch (type) {
    case MarkdownType::heading:
      return headingTool();
    case MarkdownType::link:
      return toolButton(type, [this] { launch(openLinkDialog()); });
    case MarkdownType::table:
      return toolButton(type, [this] { launch(openTableDialog()); });
    case MarkdownType::color: {
      _colorMenu = new QMenu(this);
      _colorMenu->setObjectName(QStringLiteral("markdownColorMenu"));
      const std::pair<quint32, const char*> colours[] = {
          {0x1E88E5, "markdown_editor_color_primary"}, {0x4A6078, "markdown_editor_color_secondary"},
          {0x2E7D32, "markdown_editor_color_success"}, {0xDC3545, "markdown_editor_color_danger"},
          {0xFFB74D, "markdown_editor_color_warning"}, {0x64B5F6, "markdown_editor_color_info"},
      };
      for (const auto& [rgb, key] : colours) {
        QPixmap swatch(16, 16);
        swatch.fill(Qt::transparent);
        QPainter p(&swatch);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.setBrush(QColor::fromRgb(rgb));
        // The half pixel offset centres the one pixel outline inside the 16 × 16 pixmap: the
        // ellipse runs from 0.5 to 15.5, and the pen covers 0 to 16.
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        // The painter has to finish before the pixmap is copied into the icon.
        p.end();
        // Padding to six digits keeps leading zeros, without which a colour with a small red part
        // would come out too short. For example, 0x1E88E5 becomes "#1E88E5".
        const QString hex = u'#' + QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
        QAction* action = _colorMenu->addAction(QIcon(swatch), tr_(QString::fromLatin1(key)));
        action->setData(hex);
        connect(action, &QAction::triggered, this, [this, hex] {
          MarkdownFormatOptions o;
          o.colorHex = hex;
          onTap(MarkdownType::color, o);
        });
      }
      return menuTool(type, _colorMenu);
    }
    case MarkdownType::fontSize: {
      _sizeMenu = new QMenu(this);
      _sizeMenu->setObjectName(QStringLiteral("markdownSizeMenu"));
      for (int size : {14, 16, 18, 22, 28}) {
        QAction* action = _sizeMenu->addAction(QString::number(size));
        QFont font = _sizeMenu->font();
        // Each entry previews its size, but at most at 22 pixels so that the menu rows stay even.
        // The entry 28 is drawn at 22 and still applies 28.
        font.setPixelSize(std::clamp(size, 14, 22));
        action->setFont(font);
        action->setData(size);
        connect(action, &QAction::triggered, this, [this, size] {
          MarkdownFormatOptions o;
          o.fontSize = size;
          onTap(MarkdownType::fontSize, o);
        });
      }
      return menuTool(type, _sizeMenu);
    }
    default:
      // The remaining actions need no further values: they run at once on the remembered selection
      // with default options.
      return toolButton(type, [this, type] { onTap(type); });
  }
}

QWidget* MarkdownTextInput::menuTool(MarkdownType type, QMenu* menu) {
  menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px 0 8px; }"));
  // The menu opens without a nested event loop; closed without a choice, it gives the focus back.
  QToolButton* button = toolButton(type, {});
  // Shared by the three handlers below, which outlive this function. It is reset at every opening,
  // so an earlier choice does not count for the next one.
  auto chose = std::make_shared<bool>(false);
  connect(button, &QToolButton::clicked, menu, [button, menu, chose] {
    *chose = false;
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  });
  connect(menu, &QMenu::triggered, this, [chose] { *chose = true; });
  connect(menu, &QMenu::aboutToHide, this, [this, chose] {
    // The menu announces that it hides before it reports the chosen action. Waiting one turn of
    // the event loop lets the triggered handler set the flag first. After a choice nothing is done
    // here, because onTap gives the focus back itself.
    QTimer::singleShot(0, this, [this, chose] {
      if (!*chose) _editor->setFocus();
    });
  });
  return button;
}

// The tool has two faces in one row, the "H#" button and the six levels with a closing cross, and
// shows one of them at a time. Choosing a level leaves the levels open; only the cross folds them
// in.
QWidget* MarkdownTextInput::headingTool() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("markdownTool_heading"));
  box->setToolTip(tr_(QStringLiteral("markdown_editor_heading")));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto textButton = [](const QString& text, int pixelSize) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = MyText::styleFor(MyTextType::bodyMedium, {}).font;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Bold);
    b->setFont(f);
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(palette::kBlue600.name()));
    b->setFixedHeight(36);
    b->setMinimumWidth(30);
    return b;
  };
  auto* collapsed = textButton(QStringLiteral("H#"), 15);
  collapsed->setObjectName(QStringLiteral("markdownHeadingToggle"));
  auto* expanded = new QWidget;
  expanded->setObjectName(QStringLiteral("markdownHeadingLevels"));
  expanded->setAttribute(Qt::WA_StyledBackground);
  expanded->setStyleSheet(
      QStringLiteral("QWidget#markdownHeadingLevels { background: %1; border-radius: 6px; }")
          .arg(accentAt(16).name(QColor::HexArgb)));
  auto* levels = new QHBoxLayout(expanded);
  levels->setContentsMargins(2, 0, 2, 0);
  levels->setSpacing(0);
  for (int level = 1; level <= 6; ++level) {
    // The label shrinks with the level, from 17 pixels for H1 to 12 for H6.
    auto* b = textButton(QStringLiteral("H%1").arg(level), 18 - level);
    b->setObjectName(QStringLiteral("markdownHeading%1").arg(level));
    connect(b, &QToolButton::clicked, this, [this, level] {
      MarkdownFormatOptions o;
      o.titleSize = level;
      onTap(MarkdownType::heading, o);
    });
    levels->addWidget(b);
  }
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("markdownHeadingCollapse"));
  close->setIcon(glyphIcon("M6 6l12 12M18 6L6 18", palette::kBlue600, 16));
  close->setAutoRaise(true);
  close->setFocusPolicy(Qt::NoFocus);
  levels->addWidget(close);
  expanded->hide();
  row->addWidget(collapsed);
  row->addWidget(expanded);
  connect(collapsed, &QToolButton::clicked, this, [collapsed, expanded] {
    collapsed->hide();
    expanded->show();
  });
  connect(close, &QToolButton::clicked, this, [collapsed, expanded] {
    expanded->hide();
    collapsed->show();
  });
  return box;
}

void MarkdownTextInput::launch(QCoro::Task<> task) {
  // The task is passed as a parameter, not captured: a parameter moves into the coroutine's frame,
  // while a capture would die with this temporary lambda at the first suspension. The returned
  // task is dropped on purpose; a QCoro coroutine runs on without it. Nobody awaits it, so an
  // exception is logged here or it would go unnoticed.
  [](QCoro::Task<> t) -> QCoro::Task<> {
    try {
      co_await std::move(t);
    } catch (const std::exception& e) {
      qCWarning(lcUiKit).noquote() << "markdown toolbar dialog failed:" << e.what();
    }
  }(std::move(task));
}

void MarkdownTextInput::onTap(MarkdownType type, const MarkdownFormatOptions& options) {
  if (!_controller) return;
  const QString text = _controller->text();
  // The dialogs and menus call this some time after they were opened, and the text may have become
  // shorter since. The clamp keeps both ends inside it, and min and max put a backwards selection
  // in order.
  const int n = int(text.size());
  // The remembered selection, limited to the text.
  const int s = std::clamp(std::min(_base, _extent), 0, n);
  const int e = std::clamp(std::max(_base, _extent), 0, n);
  MarkdownFormatOptions o = options;
  // A text given by the caller, such as the one typed in the link dialog, wins over the selection.
  if (!o.selectedText) o.selectedText = text.mid(s, e - s);
  const ResultMarkdown result = FormatMarkdown::convertToMarkdown(type, text, s, e, o);
  // cursorIndex counts from the start of the selection; replaceCursorIndex is taken off only when
  // nothing was selected. With s = 4, cursorIndex = 6 and replaceCursorIndex = 2 the caret lands
  // at 8 without a selection and at 10 with one.
  int caret = s + result.cursorIndex - (s == e ? result.replaceCursorIndex : 0);
  caret = std::clamp(caret, 0, int(result.data.size()));
  // Base and extent are equal, so the selection collapses to a caret. The controller's signal
  // carries the new text into the field through onController before this call returns.
  _controller->setValue(result.data, caret, caret);
  _editor->setFocus();
}

void MarkdownTextInput::onController() {
  if (!_controller) return;
  // Without a selection in the controller the last known one stays, so a toolbar action still has
  // a place to work on.
  if (_controller->selectionBase() != -1) {
    _base = _controller->selectionBase();
    _extent = _controller->selectionExtent();
  }
  // While the field itself is the source of the change, writing back into it would disturb the
  // edit in progress. The selection and the callback are still handled.
  if (!_syncing) syncFromController();
  // The callback also runs when only the cursor moved, so it has to cope with receiving the same
  // text again.
  if (_onChanged) _onChanged(_controller->text());
}

void MarkdownTextInput::syncFromController() {
  // The text shown read-only stays as it was filled; the controller keeps what changes (a task ticked
  // in the preview).
  if (outsideTextTooLong(_editor)) return;
  // Replacing the text and setting the cursor below fire the field's signals; the flag keeps
  // syncToController from sending half-updated states to the controller.
  _syncing = true;
  const QString text = _controller->text();
  // A change of selection alone must not rewrite the document, which would add an undo step each
  // time.
  if (outsideFieldText(_editor) != text) {
    // One undoable edit that replaces the whole text.
    QTextCursor all(_editor->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
  }
  if (_controller->selectionBase() >= 0) {
    // The count includes the document's final paragraph mark, so the last valid position is one
    // less: 0 for an empty document, 3 for "abc".
    const int n = _editor->document()->characterCount() - 1;
    QTextCursor c(_editor->document());
    // The anchor is set first and the position then moved with the anchor kept, which preserves
    // the direction: base 5 and extent 2 give a selection made backwards.
    c.setPosition(std::clamp(_controller->selectionBase(), 0, n));
    c.setPosition(std::clamp(_controller->selectionExtent(), 0, n), QTextCursor::KeepAnchor);
    _editor->setTextCursor(c);
  }
  _syncing = false;
}

void MarkdownTextInput::syncToController() {
  if (_syncing || !_controller) return;
  // Stays set while setValue emits, so that onController, running inside that call, does not write
  // to the field.
  _syncing = true;
  const QTextCursor c = _editor->textCursor();
  // The anchor becomes the base and the position the extent, in the order the user selected; onTap
  // sorts them.
  _controller->setValue(outsideFieldText(_editor), c.anchor(), c.position());
  _syncing = false;
}

void MarkdownTextInput::syncToolbarOverflow() {
  const QScrollBar* bar = _toolbar->horizontalScrollBar();
  // One pixel of slack at both ends avoids a hint for nothing. With a maximum of 120, position 0
  // shows the right hint only, 60 shows both, and 119 the left one only.
  const bool left = bar->value() > 1;
  const bool right = bar->maximum() > 1 && bar->value() < bar->maximum() - 1;
  if (left == _leftShown && right == _rightShown) return;
  // The state is stored before the widgets change. Showing a hint narrows the toolbar and can
  // change its scroll range, which calls this function again; that inner call must compare with
  // the new state.
  _leftShown = left;
  _rightShown = right;
  _leftHint->setVisible(left);
  _rightHint->setVisible(right);
}

void MarkdownTextInput::nudgeToolbar(bool right) {
  QScrollBar* bar = _toolbar->horizontalScrollBar();
  // Moves by 70 percent of the visible width, so some buttons stay in view, within 80 to 220
  // pixels: a width of 100 gives 80, 200 gives 140, and 400 gives 220.
  const double step = std::clamp(0.7 * _toolbar->viewport()->width(), 80.0, 220.0);
  const int target = std::clamp(int(bar->value() + (right ? step : -step)), 0, bar->maximum());
  auto* animation = new QPropertyAnimation(bar, "value", this);
  animation->setDuration(220);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setStartValue(bar->value());
  animation->setEndValue(target);
  // The animation deletes itself at the end. Each step changes the bar's value, so the hints are
  // updated along the way.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool MarkdownTextInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _toolbar->viewport() && event->type() == QEvent::Wheel) {
    // A vertical wheel scrolls the toolbar sideways.
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Touchpads can report exact pixels; an ordinary wheel leaves that value null and reports an
    // angle instead.
    const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
    QScrollBar* bar = _toolbar->horizontalScrollBar();
    // Turning the wheel towards the user gives a negative delta and moves the toolbar right: from
    // 30, a delta of -120 leads to 150 if the range allows it.
    const int target = std::clamp(bar->value() - (delta.y() + delta.x()), 0, bar->maximum());
    if (target != bar->value()) bar->setValue(target);
    // The event is consumed even at the end of the range, so a scrolling container around the
    // editor does not start to move.
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

void MarkdownTextInput::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // The scroll range is settled only after the layout has run, so the check waits for the next
  // turn of the event loop. It is dropped if the widget is gone by then.
  QTimer::singleShot(0, this, &MarkdownTextInput::syncToolbarOverflow);
}

QCoro::Task<> MarkdownTextInput::openLinkDialog() {
  // The widget can be destroyed while the dialog is open. After the co_await only this guarded
  // pointer may be used, not the members directly.
  QPointer<MarkdownTextInput> self(this);
  const QString text = _controller ? _controller->text() : QString();
  const int s = std::clamp(std::min(_base, _extent), 0, int(text.size()));
  const int e = std::clamp(std::max(_base, _extent), 0, int(text.size()));

  auto* dialog = new AppModalDialog(this);
  dialog->setObjectName(QStringLiteral("markdownLinkDialog"));
  auto* linkText = new QLineEdit;
  linkText->setObjectName(QStringLiteral("markdownLinkText"));
  setOutsideText(linkText, text.mid(s, e - s));
  auto* linkUrl = new QLineEdit;
  linkUrl->setObjectName(QStringLiteral("markdownLinkUrl"));
  linkUrl->setPlaceholderText(QStringLiteral("https://"));
  boundOneLineField(linkUrl);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(labelledField(QStringLiteral("markdown_editor_link_text"), linkText));
  column->addSpacing(10);
  column->addWidget(labelledField(QStringLiteral("markdown_editor_link_url"), linkUrl));
  column->addSpacing(20);
  column->addWidget(stackedFormActions(QStringLiteral("ok"), dialog));
  // The fields go with the dialog; their values are read before it is deleted.
  QString chosenText;
  QString chosenUrl;
  // The locals are captured by reference, which works because they live in the coroutine's frame
  // while it is suspended. The handler runs for every way of closing; after a cancel the values
  // are simply not used.
  QObject::connect(dialog, &QDialog::finished, dialog, [&chosenText, &chosenUrl, linkText, linkUrl] {
    chosenText = outsideFieldText(linkText);
    chosenUrl = linkUrl->text();
  });
  const bool confirmed = co_await runFormDialog(dialog, QStringLiteral("markdown_editor_link_dialog"), body);
  if (!confirmed || !self) co_return;
  MarkdownFormatOptions o;
  o.link = chosenUrl;
  o.selectedText = chosenText;
  // The place of insertion is the selection remembered at this moment, not the one read when the
  // dialog opened, which only filled in the link text.
  self->onTap(MarkdownType::link, o);
}

QCoro::Task<> MarkdownTextInput::openTableDialog() {
  QPointer<MarkdownTextInput> self(this);
  auto* dialog = new AppModalDialog(this);
  dialog->setObjectName(QStringLiteral("markdownTableDialog"));
  // Kept on the heap because the numbers are read after the dialog and its fields may be gone.
  // Each field handler holds a share, which keeps its target pointer valid.
  auto numbers = std::make_shared<std::pair<int, int>>(3, 3);  // rows, columns
  auto numberField = [&](const char* name, int* target) {
    auto* field = new QLineEdit(QStringLiteral("3"));
    field->setObjectName(QString::fromLatin1(name));
    // This only suggests a digit keyboard to input methods; it does not check the text, which the
    // handler below parses itself.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    // A text that is not a whole number keeps the previous number.
    QObject::connect(field, &QLineEdit::textChanged, field, [target, numbers](const QString& t) {
      bool ok = false;
      const int v = t.trimmed().toInt(&ok);
      // Typing "12" over an empty field stores 1 and then 12. Emptying the field again fails to
      // parse, so 12 remains in force although the field shows nothing.
      if (ok) *target = v;
    });
    return field;
  };
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* fields = new QHBoxLayout;
  fields->setSpacing(12);
  fields->addWidget(labelledField(QStringLiteral("markdown_editor_table_rows"),
                                  numberField("markdownTableRows", &numbers->first)));
  fields->addWidget(labelledField(QStringLiteral("markdown_editor_table_columns"),
                                  numberField("markdownTableColumns", &numbers->second)));
  column->addLayout(fields);
  column->addSpacing(20);
  column->addWidget(stackedFormActions(QStringLiteral("markdown_editor_table_insert"), dialog));
  const bool confirmed = co_await runFormDialog(dialog, QStringLiteral("markdown_editor_table"), body);
  if (!confirmed || !self) co_return;
  MarkdownFormatOptions o;
  o.tableRows = numbers->first;
  o.tableCols = numbers->second;
  self->onTap(MarkdownType::table, o);
}
