#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

#include "helpers/widgets/kit/my_button.h"

class BusySpinner;
class QKeyEvent;

// While the keyboard focus is inside it, Enter or numpad Enter without Control, Shift, Alt or Meta
// (repeats included) submits the form. A focused control that handles Enter itself keeps it. The
// scope takes the focus when first shown, unless a text input inside already has it, so Enter
// submits before the user has clicked anything.
class FormSubmitScope : public QWidget {
  Q_OBJECT
 public:
  explicit FormSubmitScope(QWidget* child, std::function<void()> onSubmit = {}, QWidget* parent = nullptr);

  void setOnSubmit(std::function<void()> onSubmit) { _onSubmit = std::move(onSubmit); }
  QWidget* child() const { return _child; }

  static bool isSubmitKey(const QKeyEvent* event);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* _child;
  std::function<void()> _onSubmit;
  bool _shownOnce = false;
};

// The shared part of the form buttons: a label that the caller styles, and a busy state that shows
// a 14 × 14 spinner and disables the button.
class FormButtonBase : public MyButton {
  Q_OBJECT
 public:
  void setLoading(bool loading);
  bool isLoading() const { return _loading; }
  BusySpinner* spinner() const { return _spinner; }
  QWidget* label() const { return _label; }

 protected:
  FormButtonBase(QWidget* label, const MyButtonOptions& options, QWidget* parent);
  bool wantsEnabled() const override { return hasOnPressed() && !_loading; }
  bool looksDisabled() const override { return !isEnabled() && !_loading; }
  // With a fixed height the compact buttons show the spinner alone while busy.
  void setSpinnerAlone(bool alone) { _spinnerAlone = alone; }
  void setSpinnerColor(const QColor& color);

 private:
  void refreshContent();

  QWidget* _label;
  BusySpinner* _spinner;
  QWidget* _gap;
  bool _loading = false;
  bool _spinnerAlone = false;
};

struct FormPrimaryButtonOptions {
  std::optional<int> width;
  std::optional<int> height;
  std::optional<QMargins> padding;
  double elevation = 1.5;
};

// The form's main action (Save, Create, OK), filled with the primary colour; it stretches to the
// width its parent allows.
class FormPrimaryButton : public FormButtonBase {
  Q_OBJECT
 public:
  explicit FormPrimaryButton(QWidget* label, const FormPrimaryButtonOptions& options = {},
                             QWidget* parent = nullptr);
  static MyButtonOptions buttonOptions(const FormPrimaryButtonOptions& options);

 protected:
  void restyle() override;

 private:
  // Text on the primary colour is the theme's on-primary colour, whatever label the caller gave.
  void colourLabel();

  FormPrimaryButtonOptions _formOptions;
};

struct FormOutlinedButtonOptions {
  std::optional<int> width;
  std::optional<int> height;
  std::optional<QColor> color;  // the accent; the primary colour when absent
  double borderWidth = 1;
  std::optional<QMargins> padding;
};

// The secondary action (Cancel, Close, attach, icon buttons): a border in the accent colour.
class FormOutlinedButton : public FormButtonBase {
  Q_OBJECT
 public:
  explicit FormOutlinedButton(QWidget* label, const FormOutlinedButtonOptions& options = {},
                              QWidget* parent = nullptr);
  static MyButtonOptions buttonOptions(const FormOutlinedButtonOptions& options);

 protected:
  void restyle() override;

 private:
  FormOutlinedButtonOptions _formOptions;
};

struct FormTextActionButtonOptions {
  std::optional<QColor> progressColor;  // the spinner; the primary colour when absent
};

// A low-key action (Delete, Remove, header actions): text only.
class FormTextActionButton : public FormButtonBase {
  Q_OBJECT
 public:
  explicit FormTextActionButton(QWidget* label, const FormTextActionButtonOptions& options = {},
                                QWidget* parent = nullptr);
  static MyButtonOptions buttonOptions();

 private:
  FormTextActionButtonOptions _formOptions;
};

// The destructive red of delete actions.
inline QColor formDestructiveColor() {
  return QColor::fromRgb(0xDC3545);
}
