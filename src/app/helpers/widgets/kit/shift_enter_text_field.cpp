/*
 * A plain text editor where Enter submits and Shift+Enter reaches the base class as ordinary
 * input. Unless it expands, its height follows the line counts in its options.
 */
#include "helpers/widgets/kit/shift_enter_text_field.h"

#include <QKeyEvent>
#include <QTextDocument>

#include <cmath>

ShiftEnterTextField::ShiftEnterTextField(const ShiftEnterTextFieldOptions& options, QWidget* parent)
    : QPlainTextEdit(parent), _options(options) {
  setPlaceholderText(options.hint);
  setTabChangesFocus(true);
  setSizePolicy(QSizePolicy::Expanding, options.expands ? QSizePolicy::Expanding : QSizePolicy::Preferred);
  if (!options.expands) {
    if (options.minLines) setMinimumHeight(heightForLines(*options.minLines));
    if (options.maxLines) setMaximumHeight(heightForLines(*options.maxLines));
  }
}

int ShiftEnterTextField::heightForLines(int lines) const {
  const QMargins margins = contentsMargins() + viewportMargins();
  const double docMargin = document()->documentMargin();
  // Three lines of 16 with a document margin of 4 give 56, plus widget margins and the frame on
  // both sides.
  return int(std::ceil(lines * fontMetrics().lineSpacing() + 2 * docMargin)) + margins.top() +
         margins.bottom() + 2 * frameWidth();
}

QSize ShiftEnterTextField::sizeHint() const {
  QSize s = QPlainTextEdit::sizeHint();
  // The hint matches the minimum height set at construction.
  if (!_options.expands && _options.minLines) s.setHeight(heightForLines(*_options.minLines));
  return s;
}

QSize ShiftEnterTextField::minimumSizeHint() const {
  QSize s = QPlainTextEdit::minimumSizeHint();
  if (!_options.expands && _options.minLines) s.setHeight(heightForLines(*_options.minLines));
  return s;
}

void ShiftEnterTextField::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Ignoring auto-repeat makes a held Enter submit once.
  if (enter && !event->isAutoRepeat() && !(event->modifiers() & Qt::ShiftModifier)) {
    event->accept();
    emit submitted();
    // The signal precedes the handler, which is copied so it can be replaced while running.
    if (auto onSubmit = _onSubmit) onSubmit();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}
