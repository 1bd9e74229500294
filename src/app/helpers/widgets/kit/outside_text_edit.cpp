#include "helpers/widgets/kit/outside_text_edit.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <QVariant>

#include <algorithm>
#include <utility>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_view.h"

namespace {

// The document keeps the text it was filled with and its own reading of that text.
constexpr char kFilledWith[] = "zenmorOutsideText";
constexpr char kReadAs[] = "zenmorOutsideTextReadAs";
constexpr char kTooLong[] = "zenmorOutsideTextTooLong";
// A one-line field: being filled, and its own state before it said that its text is too long.
constexpr char kFilling[] = "zenmorOutsideTextFilling";
constexpr char kOwnReadOnly[] = "zenmorOutsideTextOwnReadOnly";
constexpr char kOwnToolTip[] = "zenmorOutsideTextOwnToolTip";
constexpr char kOwnTextMargins[] = "zenmorOutsideTextOwnTextMargins";

bool endsLine(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The note and the bounded view of a text too long to edit, laid over the whole field and kept there.
class TooLongCover : public QWidget {
 public:
  TooLongCover(QPlainTextEdit* field, const QString& text) : QWidget(field), _field(field) {
    setObjectName(QStringLiteral("outsideTextTooLong"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 4, 4);
    column->setSpacing(2);
    MyTextOptions muted;
    muted.muted = true;
    auto* note = new MyText(QStringLiteral("outside_text_too_long"), MyTextType::bodySmall, muted);
    note->setObjectName(QStringLiteral("outsideTextTooLongNote"));
    column->addWidget(note);
    _view = new OutsideTextView(text, {});
    _view->setObjectName(QStringLiteral("outsideTextTooLongView"));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    _view->viewport()->setAutoFillBackground(false);
    column->addWidget(_view, 1);
    field->installEventFilter(this);
    setGeometry(field->rect());
    show();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _field && event->type() == QEvent::Resize) setGeometry(_field->rect());
    return QWidget::eventFilter(watched, event);
  }

 private:
  QPlainTextEdit* _field;
  OutsideTextView* _view;
};

// The note in a one-line field whose text is too long to edit, at the field's right end; the field's
// text keeps clear of it.
class OneLineTooLongNote : public MyText {
 public:
  explicit OneLineTooLongNote(QLineEdit* field)
      : MyText(QStringLiteral("outside_text_too_long_here"), MyTextType::bodySmall, noteOptions(), field),
        _field(field) {
    setObjectName(QStringLiteral("outsideTextTooLongNote"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    field->setProperty(kOwnTextMargins, QVariant::fromValue(field->textMargins()));
    field->installEventFilter(this);
    place();
    show();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _field && (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange ||
                              event->type() == QEvent::LanguageChange))
      place();
    // The field keeps showing the text's start: a focus by Tab selects the whole, and a dialog may
    // select the field's text for editing as it focuses it, either taking it to the ellipsis at its end.
    // The focus is handled here first, then the start is shown again, now and once the focusing is done.
    if (watched == _field && event->type() == QEvent::FocusIn && !_focusing) {
      _focusing = true;
      static_cast<QObject*>(_field)->event(event);
      _focusing = false;
      showStart();
      QTimer::singleShot(0, this, [this] { showStart(); });
      return true;
    }
    return MyText::eventFilter(watched, event);
  }

 private:
  static MyTextOptions noteOptions() {
    MyTextOptions options;
    options.muted = true;
    options.maxLines = 1;
    options.overflow = TextOverflow::ellipsis;
    options.softWrap = false;
    return options;
  }

  // At most half the field, at the right of where the field lays out its text.
  void place() {
    QStyleOptionFrame panel;
    panel.initFrom(_field);
    panel.rect = _field->rect();
    panel.lineWidth = _field->hasFrame() ? _field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QRect contents = _field->style()->subElementRect(QStyle::SE_LineEditContents, &panel, _field);
    const int width = std::min(sizeHint().width(), contents.width() / 2);
    const int height = sizeHint().height();
    setGeometry(contents.right() + 1 - width, contents.center().y() - height / 2, width, height);
    QMargins margins = _field->property(kOwnTextMargins).value<QMargins>();
    margins.setRight(margins.right() + width + 6);
    _field->setTextMargins(margins);
  }

  void showStart() {
    _field->deselect();
    _field->setCursorPosition(0);
  }

  // The note is the field's child: the field outlives it.
  QLineEdit* _field;
  bool _focusing = false;
};

// Refuses a text longer than kMaxEditableLineLength, and remembers having done so until the field says
// why.
class OneLineBound : public QValidator {
 public:
  explicit OneLineBound(QObject* parent) : QValidator(parent) {}
  State validate(QString& input, int&) const override {
    if (input.size() <= kMaxEditableLineLength) return Acceptable;
    _refused = true;
    return Invalid;
  }
  bool takeRefused() { return std::exchange(_refused, false); }

 private:
  mutable bool _refused = false;
};

// Whether a text edit would take too long to build or lay the text out: a line too long, or too many.
bool tooLongToEdit(const QString& text) {
  qsizetype lines = 1;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // CR LF is one line end, as the field reads it.
    if (!endsLine(text[i]) || (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) continue;
    if (i - start > kMaxEditableLineLength || ++lines > kMaxEditableLines) return true;
    start = i + 1;
  }
  return text.size() - start > kMaxEditableLineLength;
}

}  // namespace

void setOutsideText(QPlainTextEdit* field, const QString& text) {
  // A field filled again starts over: no cover of an earlier text stays.
  for (QWidget* cover :
       field->findChildren<QWidget*>(QStringLiteral("outsideTextTooLong"), Qt::FindDirectChildrenOnly))
    delete cover;
  const bool tooLong = tooLongToEdit(text);
  if (tooLong) {
    field->setReadOnly(true);
  } else if (outsideTextTooLong(field)) {
    field->setReadOnly(false);
  }
  field->setPlainText(tooLong ? QString() : text);
  // A text of its own, editable whole or shown in the bounded view.
  markShownKind(field, ShownTextKind::text);
  QTextDocument* document = field->document();
  document->setProperty(kFilledWith, text);
  document->setProperty(kReadAs, field->toPlainText());
  document->setProperty(kTooLong, tooLong);
  if (tooLong) new TooLongCover(field, text);
}

bool outsideTextTooLong(const QPlainTextEdit* field) {
  return field->document()->property(kTooLong).toBool();
}

QString outsideFieldText(const QPlainTextEdit* field) {
  const QTextDocument* document = field->document();
  if (outsideTextTooLong(field)) return document->property(kFilledWith).toString();
  // Whatever happened in between (edits undone, the same text typed again), a field that reads as it
  // did when filled gives the filled text back.
  const QString shown = field->toPlainText();
  const QVariant readAs = document->property(kReadAs);
  if (readAs.isValid() && readAs.toString() == shown) return document->property(kFilledWith).toString();
  return shown;
}

void setOutsideText(QLineEdit* field, const QString& text) {
  boundOneLineField(field);
  const bool tooLong = text.size() > kMaxEditableLineLength;
  const bool wasTooLong = outsideTextTooLong(field);
  if (tooLong && !wasTooLong) {
    // What the field was before it said that the text is too long, for a text it can edit again.
    field->setProperty(kOwnReadOnly, field->isReadOnly());
    field->setProperty(kOwnToolTip, field->toolTip());
    field->setReadOnly(true);
    field->setToolTip(tr_(QStringLiteral("outside_text_too_long")));
    new OneLineTooLongNote(field);
  } else if (!tooLong && wasTooLong) {
    field->setReadOnly(field->property(kOwnReadOnly).toBool());
    field->setToolTip(field->property(kOwnToolTip).toString());
    for (QWidget* note :
         field->findChildren<QWidget*>(QStringLiteral("outsideTextTooLongNote"), Qt::FindDirectChildrenOnly))
      delete note;
    field->setTextMargins(field->property(kOwnTextMargins).value<QMargins>());
  }
  // Whoever follows the field's changes reads it while it is being filled: they get the whole text.
  field->setProperty(kFilledWith, text);
  field->setProperty(kTooLong, tooLong);
  field->setProperty(kFilling, true);
  field->setText(tooLong ? shownOneLine(text) : text);
  // What the field holds passed through here: the start of a value, or a whole text to edit, which the
  // editing bound keeps within a text of its own's length.
  markShownKind(field, tooLong ? ShownTextKind::value : ShownTextKind::text);
  // A text wider than the field is read from its start, as it is written.
  field->setCursorPosition(0);
  field->setProperty(kFilling, false);
  field->setProperty(kReadAs, field->text());
}

bool outsideTextTooLong(const QLineEdit* field) {
  return field->property(kTooLong).toBool();
}

QString outsideFieldText(const QLineEdit* field) {
  if (outsideTextTooLong(field) || field->property(kFilling).toBool())
    return field->property(kFilledWith).toString();
  const QString shown = field->text();
  const QVariant readAs = field->property(kReadAs);
  if (readAs.isValid() && readAs.toString() == shown) return field->property(kFilledWith).toString();
  return shown;
}

void boundOneLineField(QLineEdit* field) {
  if (field->validator()) return;
  auto* bound = new OneLineBound(field);
  field->setValidator(bound);
  // A paste past the bound is refused whole (a key at the bound too): the field says why, or the user
  // would take the paste for done.
  QObject::connect(field, &QLineEdit::inputRejected, bound, [bound] {
    if (!bound->takeRefused()) return;
    AppTooltipNotifier::instance().showText(
        tr_(QStringLiteral("outside_text_field_full"),
            {{QStringLiteral("max"), QString::number(kMaxEditableLineLength)}}),
        AppMessageStatus::warn);
  });
}
