#pragma once

// The pieces every stock dialog is made of: the button column that ends it, the labelled text field,
// the rule that closes a dialog after its callback answered, and the runner of that callback.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "helpers/theme/admin_theme.h"
#include "helpers/utils/bounded_text.h"

class AppModalDialog;
class FormOutlinedButton;
class FormPrimaryButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace stock_dialogs {

// The centred 260 px column of the primary and the cancel button. The dialog sets it afresh on every
// repaint: an absent action disables its button, and while loading the primary button spins.
class SaveCancelButtons : public QWidget {
  Q_OBJECT
 public:
  SaveCancelButtons(const ContentTheme& theme, const QString& saveLabel, QWidget* parent = nullptr);

  void set(std::function<void()> onCancel, std::function<void()> onSave, bool isLoading);

  FormPrimaryButton* saveButton() const { return _save; }
  FormOutlinedButton* cancelButton() const { return _cancel; }

 private:
  FormPrimaryButton* _save;
  FormOutlinedButton* _cancel;
};

// The button column: save (labelled `saveLabel`, a translation key or text) over cancel.
SaveCancelButtons* _buildSaveCancelButtons(const ContentTheme& theme, std::function<void()> onCancel,
                                           std::function<void()> onSave, bool isLoading = false,
                                           const QString& saveLabel = QStringLiteral("save"));

struct StyledFieldOptions {
  bool autofocus = false;
  // Rewrites every edit (typed or pasted) before it stays in the field; the cursor goes to the end of
  // what was kept when the text changed.
  std::function<QString(const QString& text)> inputFilter;
  bool decimalKeyboard = false;
};

// The label (weight 600), an 8 px gap and the given single-line field, filled with a faint tint,
// rounded with radius 8 and without a border line. The column takes the field as its child.
QWidget* _buildStyledField(QLineEdit* field, const ContentTheme& theme, const QString& hint,
                           const QString& label, const StyledFieldOptions& options = {});

// After a submit callback answered: nothing when the dialog is gone; true closes it; otherwise busy is
// cleared and the dialog repainted, so it stays open with its input.
void _finishSubmitDialog(const QPointer<AppModalDialog>& dialog, bool answer,
                         const std::function<void()>& clearBusy, const std::function<void()>& repaint);

// Awaits the callback and finishes the dialog with its answer. A callback that fails (they should not)
// counts as false and is logged; nothing leaves this task.
QCoro::Task<> _runSubmit(QPointer<AppModalDialog> dialog, std::function<QCoro::Task<bool>()> submit,
                         std::function<void()> clearBusy, std::function<void()> repaint);

// Awaits `submit` and answers what it answered; when that is false and `refusal` gives the service's
// refusal of the field's value, shows it on `errorLine` (which the field's next edit hides).
QCoro::Task<bool> _submitShowingRefusal(std::function<QCoro::Task<bool>()> submit,
                                        std::function<std::optional<QString>()> refusal,
                                        QPointer<QLabel> errorLine);

// The filled box of a picked item or of its placeholder (the organisation and product fields).
QWidget* _buildFilledBox(const ContentTheme& theme, QWidget* content, QWidget* trailing);

// A small square icon button of a filled box: change (blue, a pen) or clear (red, a cross), or add.
enum class BoxAction { add, change, clear };
QWidget* _buildBoxButton(BoxAction action, std::function<void()> onPressed);

// The picked item of a picker field: its title (weight 600, named `titleName` for tests) and a small
// muted subtitle line when not empty.
struct PickedItem {
  QString title;
  QString subtitle;
  QString titleName;
};

// Fills the holder with the field afresh: the muted placeholder key and an add button (`pick`) when
// nothing is picked, else the item with change (`pick`) and clear buttons; disabled while busy.
void _fillPickerField(QWidget* holder, const std::optional<PickedItem>& item, const QString& placeholderKey,
                      const std::function<void()>& pick, const std::function<void()>& clear, bool enabled);

// A vertical layout on the widget without margins or spacing, its items at the top.
QVBoxLayout* _buildColumnLayout(QWidget* widget);

// A literal text shown as it is, never looked up as a translation key, within the bound of its kind:
// one value (a name, a stock, a line of a header) unless it is a text of its own (a reason, a note).
QLabel* _buildDataLabel(const QString& text, int weight, bool small = false, bool muted = false,
                        ShownTextKind kind = ShownTextKind::value);

// The cancel action of a dialog: closes it without a result.
std::function<void()> _closeAction(const QPointer<AppModalDialog>& dialog);

}  // namespace stock_dialogs
