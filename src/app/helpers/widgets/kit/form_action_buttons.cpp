/*
 * Submits forms on Enter and gives their buttons a busy state. The scope receives key presses that
 * the focused widgets inside leave unhandled and runs the submit callback for a plain Enter. The
 * buttons share a base that lays out a spinner, a gap and the caller's label in one row, and the
 * loading flag decides which of them show. Static functions build the button options; the primary
 * and outlined kinds choose between a complete style and single options by whether a height is
 * given, and rebuild them from the stored form options on a restyle.
 */
#include "helpers/widgets/kit/form_action_buttons.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "helpers/theme/app_theme.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/my_text.h"

namespace {
// Goes by type alone, so a read-only field counts as a text input too.
bool isTextInput(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}
}  // namespace

FormSubmitScope::FormSubmitScope(QWidget* child, std::function<void()> onSubmit, QWidget* parent)
    : QWidget(parent), _child(child), _onSubmit(std::move(onSubmit)) {
  setObjectName(QStringLiteral("formSubmitScope"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child);
}

bool FormSubmitScope::isSubmitKey(const QKeyEvent* event) {
  // Key_Return is the main key and Key_Enter the one on the keypad.
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  // The keypad flag only says where the key sits; Num Lock does not matter either.
  const Qt::KeyboardModifiers held =
      event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  return held == Qt::NoModifier;
}

void FormSubmitScope::keyPressEvent(QKeyEvent* event) {
  if (isSubmitKey(event)) {
    event->accept();
    // A copy is called, so the callback may replace _onSubmit or destroy the scope while it runs.
    // The event is accepted beforehand and no member is touched afterwards.
    if (auto onSubmit = _onSubmit) onSubmit();
    return;
  }
  // The base class leaves other keys unaccepted, so they travel on to the parent widget.
  QWidget::keyPressEvent(event);
}

void FormSubmitScope::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later shows leave the focus alone, so hiding and showing the form again does not take it from
  // a field.
  if (_shownOnce) return;
  _shownOnce = true;
  // The widgets inside were shown first: a text input that asked for the focus keeps it.
  QWidget* focused = window()->focusWidget();
  // Focus on a button inside does not count: the scope takes it over, and Enter then submits
  // instead of going to that button.
  if (focused && isAncestorOf(focused) && isTextInput(focused)) return;
  setFocus(Qt::OtherFocusReason);
}

// The base gets a null child because the row is built here and handed over by setChild. The
// closing refreshContent hides the spinner and the gap, as the button starts idle. A null label is
// allowed and leaves a row without text.
FormButtonBase::FormButtonBase(QWidget* label, const MyButtonOptions& options, QWidget* parent)
    : MyButton(nullptr, options, parent), _label(label) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _spinner = new BusySpinner(14, 2, content);
  _spinner->setObjectName(QStringLiteral("formButtonSpinner"));
  _gap = new QWidget(content);
  _gap->setFixedSize(8, 1);
  row->addWidget(_spinner, 0, Qt::AlignVCenter);
  row->addWidget(_gap);
  if (_label) row->addWidget(_label, 0, Qt::AlignVCenter);
  setChild(content);
  refreshContent();
}

void FormButtonBase::setLoading(bool loading) {
  if (_loading == loading) return;
  // The flag is stored before the refreshes because refreshContent and wantsEnabled read it.
  _loading = loading;
  refreshContent();
  refreshEnabled();
}

void FormButtonBase::setSpinnerColor(const QColor& color) {
  _spinner->setColor(color);
}

void FormButtonBase::refreshContent() {
  _spinner->setVisible(_loading);
  // The gap shows only between a visible spinner and a visible label. Busy with a label gives
  // spinner, 8 px, label; with _spinnerAlone set, or without a label, just the spinner remains.
  _gap->setVisible(_loading && !_spinnerAlone && _label);
  if (_label) _label->setVisible(!(_loading && _spinnerAlone));
}

MyButtonOptions FormPrimaryButton::buttonOptions(const FormPrimaryButtonOptions& o) {
  const QColor accent = AppTheme::primaryColor();
  const QColor onPrimary = AppTheme::theme().onPrimary;
  MyButtonOptions b;
  b.buttonType = MyButtonType::elevated;
  b.block = true;
  if (o.height) {
    MyButtonStyle s;
    s.background = accent;
    s.disabledBackground = withAlpha(accent, 100);
    // One elevation for all four states keeps the shadow the same on hover, press and disabling.
    s.elevation = s.hoveredElevation = s.pressedElevation = s.disabledElevation = o.elevation;
    s.shadowColor = withAlpha(accent, 90);
    s.overlayColor = withAlpha(onPrimary, 36);
    s.foregroundColor = onPrimary;
    s.radius = 8;
    // The height is fixed in this branch, so the default padding is zero; in the other branch 14
    // px above and below the label make up the height.
    s.padding = o.padding.value_or(QMargins());
    s.tapTargetSize = MaterialTapTargetSize::shrinkWrap;
    s.minimumSize = QSize(0, *o.height);
    b.style = s;
  } else {
    b.backgroundColor = accent;
    b.shadowColor = withAlpha(accent, 90);
    b.elevation = o.elevation;
    b.borderRadiusAll = 8;
    b.padding = o.padding.value_or(QMargins(0, 14, 0, 14));
    b.tapTargetSize = MaterialTapTargetSize::padded;
  }
  return b;
}

FormPrimaryButton::FormPrimaryButton(QWidget* label, const FormPrimaryButtonOptions& options, QWidget* parent)
    : FormButtonBase(label, buttonOptions(options), parent), _formOptions(options) {
  setSpinnerColor(AppTheme::theme().onPrimary);
  colourLabel();
  if (options.width) setFixedWidth(*options.width);
  if (options.height) setFixedHeight(*options.height);
  // Without a width the button expands to fill its row; the height does not stretch in either
  // case.
  setSizePolicy(options.width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FormPrimaryButton::restyle() {
  // The theme's colours are copied into the options when these are built, so a change of theme
  // needs a new set.
  setOptions(buttonOptions(_formOptions));
  setSpinnerColor(AppTheme::theme().onPrimary);
  colourLabel();
  setSizePolicy(_formOptions.width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FormPrimaryButton::colourLabel() {
  const QColor onPrimary = AppTheme::theme().onPrimary;
  // A plain label or a kit text without a colour of its own would take the theme's text colour: dark
  // on the blue in the light theme.
  if (auto* text = qobject_cast<MyText*>(label())) {
    // A kit text with a colour in its options keeps that colour; a plain QLabel below is
    // recoloured regardless, and other kinds of label are left as they are.
    if (!text->options().color) text->setColor(onPrimary);
  } else if (auto* plain = qobject_cast<QLabel*>(label())) {
    // Inside a button a label draws in the button-text role, elsewhere in the window-text one.
    QPalette palette = plain->palette();
    // The disabled group is included so that the label keeps its colour while the button is
    // disabled, as it is when busy.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(group, role, onPrimary);
    plain->setPalette(palette);
  }
}

MyButtonOptions FormOutlinedButton::buttonOptions(const FormOutlinedButtonOptions& o) {
  const QColor accent = o.color.value_or(AppTheme::primaryColor());
  MyButtonOptions b;
  b.buttonType = MyButtonType::outlined;
  if (o.height) {
    MyButtonStyle s;
    s.border = MyBorderSide{accent, o.borderWidth};
    s.overlayColor = withAlpha(accent, 40);
    s.foregroundColor = accent;
    s.radius = 8;
    // A given padding wins. Otherwise a fixed width gets none, so a 40 × 40 icon button leaves all
    // its room to the icon, while a button sized by its label gets 16 px on either side.
    s.padding = o.padding.value_or(o.width ? QMargins() : QMargins(16, 0, 16, 0));
    s.tapTargetSize = MaterialTapTargetSize::shrinkWrap;
    s.minimumSize = QSize(o.width.value_or(0), *o.height);
    b.style = s;
  } else {
    b.backgroundColor = accent;
    b.borderSide = MyBorderSide{accent, o.borderWidth};
    b.borderColor = accent;
    b.borderRadiusAll = 8;
    b.padding = o.padding.value_or(QMargins(0, 14, 0, 14));
    b.tapTargetSize = MaterialTapTargetSize::padded;
  }
  return b;
}

FormOutlinedButton::FormOutlinedButton(QWidget* label, const FormOutlinedButtonOptions& options,
                                       QWidget* parent)
    : FormButtonBase(label, buttonOptions(options), parent), _formOptions(options) {
  setSpinnerColor(options.color.value_or(AppTheme::primaryColor()));
  // Set after the base constructor has arranged the row, which needs no new refresh: the flag
  // matters only while loading.
  setSpinnerAlone(options.height.has_value());
  if (options.width) setFixedWidth(*options.width);
  if (options.height) setFixedHeight(*options.height);
  // Preferred lets the button follow its content's width, unlike the primary button, which
  // expands.
  setSizePolicy(options.width ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FormOutlinedButton::restyle() {
  setOptions(buttonOptions(_formOptions));
  setSizePolicy(_formOptions.width ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Nothing here depends on the theme or on the form options, so the function takes no argument.
MyButtonOptions FormTextActionButton::buttonOptions() {
  MyButtonOptions b;
  b.buttonType = MyButtonType::text;
  b.padding = QMargins();
  b.splashColor = Qt::transparent;
  b.tapTargetSize = MaterialTapTargetSize::padded;
  return b;
}

FormTextActionButton::FormTextActionButton(QWidget* label, const FormTextActionButtonOptions& options,
                                           QWidget* parent)
    : FormButtonBase(label, buttonOptions(), parent), _formOptions(options) {
  setSpinnerColor(options.progressColor.value_or(AppTheme::primaryColor()));
}
