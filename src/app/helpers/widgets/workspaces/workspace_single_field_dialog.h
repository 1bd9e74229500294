#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

#include "helpers/widgets/kit/app_modal_dialog.h"

class FormOutlinedButton;
class FormPrimaryButton;
class QLineEdit;

// The frame of the workspace lists' one-line dialogs (joining by invitation, a reason to unblock or to
// change a billing block): a label, the filled field, and the submit and cancel buttons, side by side
// from 420 px of width and one under the other below. Submitting is allowed while the trimmed text is
// not empty and no submit runs; Enter submits then. The trimmed text goes to the subclass's submit.
class WorkspaceSingleFieldDialog : public AppModalDialog {
  Q_OBJECT
 public:
  struct Texts {
    QString title;        // shown as given (a translated text or a literal)
    QString label;        // also the field's hint
    QString submitLabel;  // the primary button's label
  };

  QLineEdit* field() const { return _field; }
  FormPrimaryButton* submitButton() const { return _submit; }
  FormOutlinedButton* cancelButton() const { return _cancel; }
  bool isSubmitting() const { return _submitting; }
  bool canSubmit() const;

 protected:
  WorkspaceSingleFieldDialog(QWidget* parent, const Texts& texts);

  // Runs the subclass's callback with the trimmed text while the dialog is busy; the dialog is gone
  // once it answers when the caller has moved on. Failures are logged and end the submit.
  virtual QCoro::Task<> runSubmit(QString text) = 0;

 private:
  void submit();
  QCoro::Task<> _submitFlow(QString text);
  void repaint();

  QLineEdit* _field = nullptr;
  FormPrimaryButton* _submit = nullptr;
  FormOutlinedButton* _cancel = nullptr;
  bool _submitting = false;
};
