#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <optional>

struct ShiftEnterTextFieldOptions {
  std::optional<int> minLines;
  std::optional<int> maxLines;
  bool expands = false;  // fills its parent's height
  QString hint;
};

// A multi-line input where Enter (also numpad Enter, also with Control, Alt or Meta) sends and
// Shift+Enter starts a new line. Held-down Enter is left to the field.
class ShiftEnterTextField : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit ShiftEnterTextField(const ShiftEnterTextFieldOptions& options = {}, QWidget* parent = nullptr);

  void setOnSubmit(std::function<void()> onSubmit) { _onSubmit = std::move(onSubmit); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void submitted();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int heightForLines(int lines) const;

  ShiftEnterTextFieldOptions _options;
  std::function<void()> _onSubmit;
};
