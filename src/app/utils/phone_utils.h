#pragma once

#include <QString>

class QLineEdit;

// Russian telephone numbers: stored as eleven digits starting with "8" (the domestic trunk prefix),
// shown as 8 (900) 000-00-01.
class PhoneUtils {
 public:
  // The display form of the number's normalised digits; empty when there are none. An eleven-digit
  // number that starts with neither 7 nor 8 is no domestic number: it is shown exactly as stored.
  static QString toDisplayFormat(const QString& value);
  // True for 10 or 11 digits (other characters ignored) whose normalised form is 11 digits starting with "8".
  static bool isValid(const QString& value);

  // The display mask of a digit string: the first digit always shows as "8"; digits past the
  // eleventh are not shown.
  static QString mask(const QString& digits);
  // The ASCII digits of the text.
  static QString digitsOnly(const QString& text);
  // The storage form: the digits; ten get "8" in front, eleven starting with "7" get "8" in its
  // place, any other digit string is kept as it is.
  static QString normalizeToStorage(const QString& value);
};

// The text of an input field and its cursor, before or after an edit.
struct TextEditValue {
  QString text;
  int cursor = 0;
};

// Keeps a telephone field in the display mask while the user types, deletes or pastes.
class PhoneInputFormatter {
 public:
  // The value to show after an edit: the mask of the new text's digits with a domestic "8" in front
  // (a leading "7" becomes "8"), at most eleven digits, the cursor at the end.
  static TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue);

  // Applies the formatter to every edit the user makes in the line edit.
  static void attach(QLineEdit* edit);
};
