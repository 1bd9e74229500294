#include "helpers/widgets/kit/outside_text_edit.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

#include "helpers/services/localizations/translator.h"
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
constexpr char kOwnPlaceholder[] = "zenmorOutsideTextOwnPlaceholder";
constexpr char kOwnToolTip[] = "zenmorOutsideTextOwnToolTip";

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

}  // namespace

qsizetype longestLineLength(const QString& text) {
  qsizetype longest = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!endsLine(text[i])) continue;
    longest = std::max(longest, i - start);
    start = i + 1;
  }
  return std::max(longest, text.size() - start);
}

void setOutsideText(QPlainTextEdit* field, const QString& text) {
  // A field filled again starts over: no cover of an earlier text stays.
  for (QWidget* cover :
       field->findChildren<QWidget*>(QStringLiteral("outsideTextTooLong"), Qt::FindDirectChildrenOnly))
    delete cover;
  const bool tooLong = longestLineLength(text) > kMaxEditableLineLength;
  if (tooLong) {
    field->setReadOnly(true);
  } else if (outsideTextTooLong(field)) {
    field->setReadOnly(false);
  }
  field->setPlainText(tooLong ? QString() : text);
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
  const bool tooLong = text.size() > kMaxEditableLineLength;
  const bool wasTooLong = outsideTextTooLong(field);
  if (tooLong && !wasTooLong) {
    // What the field was before it said that the text is too long, for a text it can edit again.
    field->setProperty(kOwnReadOnly, field->isReadOnly());
    field->setProperty(kOwnPlaceholder, field->placeholderText());
    field->setProperty(kOwnToolTip, field->toolTip());
    field->setReadOnly(true);
    field->setPlaceholderText(tr_(QStringLiteral("outside_text_too_long")));
    field->setToolTip(tr_(QStringLiteral("outside_text_too_long")));
  } else if (!tooLong && wasTooLong) {
    field->setReadOnly(field->property(kOwnReadOnly).toBool());
    field->setPlaceholderText(field->property(kOwnPlaceholder).toString());
    field->setToolTip(field->property(kOwnToolTip).toString());
  }
  // Whoever follows the field's changes reads it while it is being filled: they get the whole text.
  field->setProperty(kFilledWith, text);
  field->setProperty(kTooLong, tooLong);
  field->setProperty(kFilling, true);
  field->setText(tooLong ? QString() : text);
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
