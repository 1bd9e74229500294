/*
 * Reduces a telephone number to its ASCII digits, brings them to the stored form and lays them out
 * in the display mask. toDisplayFormat and isValid rely on normalizeToStorage, while
 * PhoneInputFormatter works on the raw digits, because a number being typed is still incomplete
 * and must get its leading 8 from the first digit on.
 */
#include "utils/phone_utils.h"

#include <QLineEdit>

namespace {
constexpr int storedLength = 11;
}

QString PhoneUtils::digitsOnly(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c >= u'0' && c <= u'9') out += c;
  }
  return out;
}

QString PhoneUtils::normalizeToStorage(const QString& value) {
  const QString digits = digitsOnly(value);
  // 9000000001 becomes 89000000001, and 79000000001 gives the same result.
  if (digits.size() == 10) return u'8' + digits;
  if (digits.size() == storedLength && digits.startsWith(u'7')) return u'8' + digits.mid(1);
  return digits;
}

QString PhoneUtils::mask(const QString& s) {
  const qsizetype n = s.size();
  // Each call below is guarded by n > from, so the length stays positive; a length of -1 would
  // make mid take the whole rest. With 89001 the steps add 8, then (900), then 1, which gives 8
  // (900) 1.
  const auto part = [&s, n](qsizetype from, qsizetype to) { return s.mid(from, qMin(n, to) - from); };
  QString out = QStringLiteral("8");
  if (n > 1) out += QStringLiteral(" (") + part(1, 4);
  if (n >= 4) out += u')';
  if (n > 4) out += u' ' + part(4, 7);
  if (n > 7) out += u'-' + part(7, 9);
  if (n > 9) out += u'-' + part(9, 11);
  return out;
}

QString PhoneUtils::toDisplayFormat(const QString& value) {
  const QString digits = normalizeToStorage(value);
  if (digits.isEmpty()) return {};
  // The mask writes "8" in place of the first digit; for a foreign eleven-digit number that would
  // show a different, existing number.
  if (digits.size() == storedLength && !digits.startsWith(u'8')) return value;
  return mask(digits);
}

bool PhoneUtils::isValid(const QString& value) {
  const qsizetype count = digitsOnly(value).size();
  if (count != 10 && count != storedLength) return false;
  const QString digits = normalizeToStorage(value);
  return digits.size() == storedLength && digits.startsWith(u'8');
}

TextEditValue PhoneInputFormatter::formatEditUpdate(const TextEditValue&, const TextEditValue& newValue) {
  QString digits = PhoneUtils::digitsOnly(newValue.text);
  if (digits.isEmpty()) return {};
  if (digits.startsWith(u'7')) {
    digits[0] = u'8';
  } else if (!digits.startsWith(u'8')) {
    digits.prepend(u'8');
  }
  // A lone 9 arrives here as 89 and shows as 8 (9.
  const QString text = PhoneUtils::mask(digits.left(storedLength));
  return {text, static_cast<int>(text.size())};
}

void PhoneInputFormatter::attach(QLineEdit* edit) {
  // textEdited fires for the user's edits only, so setting the formatted text does not recurse.
  QObject::connect(
      edit, &QLineEdit::textEdited, edit, [edit, previous = edit->text()](const QString& text) mutable {
        const TextEditValue shown =
            formatEditUpdate({previous, static_cast<int>(previous.size())}, {text, edit->cursorPosition()});
        // setText clears the undo history, so it is skipped when the text is already in shape.
        if (shown.text != text) edit->setText(shown.text);
        edit->setCursorPosition(shown.cursor);
        previous = shown.text;
      });
}
