#include "helpers/widgets/kit/whole_text.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include "core/background_work.h"
#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/utils/zenmor_log_format.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "helpers/widgets/kit/report_modal_template.h"

namespace {

// The offset in `whole` of a place in the text a label shows of it: the label's text is a start of the
// whole text with places to break added (zero-width spaces) and, when cut, an ellipsis at its end.
qsizetype wholeOffset(const QString& shown, const QString& whole, qsizetype at) {
  qsizetype j = 0;
  for (qsizetype i = 0; i < at && i < shown.size() && j < whole.size(); ++i) {
    if (shown[i] == whole[j]) ++j;
  }
  return j;
}

// Copies the label's selection from the whole text, and answers its shortcut and its menu.
class WholeCopy : public QObject {
 public:
  WholeCopy(QLabel* label, QString whole)
      : QObject(label), _label(label), _whole(std::move(whole)), _cut(beyondShownBound(_whole)) {
    label->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != _label) return false;
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
      if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        if (event->type() == QEvent::KeyPress) copy();
        return true;
      }
    } else if (event->type() == QEvent::ContextMenu) {
      showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    return false;
  }

 private:
  void copy() {
    if (!_label->hasSelectedText()) return;
    const QString shown = _label->text();
    const qsizetype start = _label->selectionStart();
    const qsizetype end = start + _label->selectedText().size();
    const qsizetype from = wholeOffset(shown, _whole, start);
    // A selection that reaches the cut goes on to the end of the text.
    const qsizetype to = _cut && end >= shown.size() ? _whole.size() : wholeOffset(shown, _whole, end);
    QGuiApplication::clipboard()->setText(_whole.mid(from, to - from));
  }

  void showMenu(const QPoint& at) {
    auto* menu = new QMenu(_label);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copying = menu->addAction(tr_(QStringLiteral("copy_to_clipboard")), this, [this] { copy(); });
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(_label->hasSelectedText());
    QAction* all = menu->addAction(tr_(QStringLiteral("text_select_all")), _label,
                                   [label = _label] { label->setSelection(0, int(label->text().size())); });
    all->setShortcut(QKeySequence::SelectAll);
    menu->popup(at);
  }

  QLabel* _label;
  QString _whole;
  bool _cut;  // the label shows a start of the text, ending with the cut mark
};

}  // namespace

bool beyondShownBound(const QString& text, ShownBound bound) {
  return shownOutsideText(text, bound) != text;
}

void copyWholeTextFrom(QLabel* label, QString whole) {
  new WholeCopy(label, std::move(whole));
}

QWidget* withWayToWholeText(QLabel* label, QString whole, QString title) {
  copyWholeTextFrom(label, whole);
  if (!beyondShownBound(whole)) return label;
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(label);
  auto* open =
      new FormTextActionButton(buttonLabel(tr_(QStringLiteral("text_show_whole")), AppTheme::primaryColor()));
  open->setObjectName(QStringLiteral("wholeTextOpen"));
  open->setOnPressed([column, whole = std::move(whole), title = std::move(title)] {
    launchIn(column, showWholeTextDialog(column, title, whole), QStringLiteral("whole text"));
  });
  layout->addWidget(open, 0, Qt::AlignLeft);
  return column;
}

QCoro::Task<> showWholeTextDialog(QWidget* parent, QString title, QString text) {
  const QPointer<QWidget> owner(parent);
  // A text of megabytes takes a while to cut into the view's paragraphs: off the interface thread.
  auto preparing = runInBackground([text = std::move(text), palette = ZenmorLogPalette::fromContentTheme()] {
    return OutsideTextView::prepare(text, false, palette);
  });
  std::shared_ptr<const OutsideTextView::Prepared> prepared = co_await std::move(preparing);
  if (!owner) co_return;
  auto* dialog = new AppModalDialog(owner);
  dialog->setObjectName(QStringLiteral("wholeTextDialog"));
  OutsideTextView::Options options;
  options.font = MyText::styleFor(MyTextType::bodyMedium, {}).font;
  options.lineHeightPercent = 135;
  auto* view = new OutsideTextView(std::move(prepared), options);
  view->setObjectName(QStringLiteral("wholeTextView"));
  view->setFrameShape(QFrame::NoFrame);
  QPalette colours = view->palette();
  colours.setColor(QPalette::Text, AppTheme::theme().onSurface);
  view->setPalette(colours);
  ReportModalOptions frame;
  frame.title = shownOneLine(title);
  frame.initialWidth = 760;
  frame.initialHeight = 640;
  frame.minWidth = 360;
  frame.minHeight = 320;
  dialog->setContent(new ReportModalTemplate(view, frame));
  view->setFocus(Qt::OtherFocusReason);
  co_await runModalDialog(dialog);
}
