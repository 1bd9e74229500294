#pragma once

// The pieces the workspace edit dialog and its sub-dialogs are built of. Internal to
// workspace_admin_edit_dialog*.cpp.

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "domain/entities/acl_role.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/tile_list_view.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog.h"

class AppModalDialog;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTextEdit;
class QVBoxLayout;
class PickerSearchField;
class FormPrimaryButton;
class FormOutlinedButton;

namespace workspace_edit {

// The width of the dialogs' buttons.
inline constexpr int kButtonWidth = 260;
// The content colours of the administrators' theme.
const ContentTheme& theme();

// A centred, bold and muted title between two thin lines.
QWidget* sectionHeader(const QString& titleKey);
// A pill: the label bold in the colour on the colour at alpha 25, its border at alpha 80.
QLabel* badge(const QString& text, const QColor& color);
// The flag's pill: coloured when set, grey otherwise.
QLabel* statusBadge(bool flag, const QString& labelKey, const QColor& activeColor = kGreen);
// A bold label over a read-only, filled field with the value, as far as its one line can show it.
QWidget* readonlyField(const QString& label, const QString& value, const QString& objectName = {});
// A bold label over a filled text field (single line).
QWidget* editableField(QLineEdit* field, const QString& label, bool autofocus = false);
// A bold label (literal text or a key's text).
QLabel* boldLabel(const QString& text);
// A small, bold, muted label.
QLabel* smallMutedLabel(const QString& text);
// A small square icon button with a tooltip.
QWidget* iconButton(const QString& objectName, const QByteArray& glyph, const QColor& color,
                    const QString& tooltip, std::function<void()> onPressed);
// A text that is shown as it is.
QLabel* dataText(const QString& text, bool bold = false, bool small = false, bool muted = false,
                 const std::optional<QColor>& color = std::nullopt);

// The frame of the list dialogs: a search field 48 px high, a list area 340 px high and the buttons
// under it. The list's rows are drawn, never made into widgets: a list is as long as the service makes
// it.
struct ListDialogFrame {
  QWidget* body = nullptr;
  PickerSearchField* search = nullptr;
  // The list, or what stands in its place: the centred muted "no_data", a spinner, a failure.
  QStackedWidget* listArea = nullptr;
  TileListView* list = nullptr;
  QLabel* counter = nullptr;
  QVBoxLayout* buttons = nullptr;

  // Shows the tiles, or when there are none the centred muted "no_data" (or `emptyView`).
  void setRows(std::vector<TileRow> rows, QWidget* emptyView = nullptr) const;
};
ListDialogFrame buildListDialogFrame(const QString& searchHint);

// The centred 260 px outlined Cancel of a list dialog, closing the dialog.
FormOutlinedButton* cancelButton(const QPointer<AppModalDialog>& dialog);

// The role check list: the roles' names and descriptions with a check box each, ticked when the set
// holds the role's bit; a change hands a changed copy of the set to `onChanged`.
class WsRolesSelectorBox : public QFrame {
  Q_OBJECT
 public:
  WsRolesSelectorBox(QList<AclRole> roles, QSet<int> ticked, std::function<void(QSet<int>)> onChanged,
                     QWidget* parent = nullptr);
  QSet<int> ticked() const { return _ticked; }
  void setEnabledAll(bool enabled);

 private:
  QList<AclRole> _roles;
  QSet<int> _ticked;
  std::function<void(QSet<int>)> _onChanged;
};

// The plan picker: reports the picked plan's id and closes.
QCoro::Task<> showPlanPickerDialog(QList<BillingPlan> plans, QWidget* context,
                                   std::optional<BillingPlan> currentPlan,
                                   std::optional<QString> selectedPlanId,
                                   std::function<void(QString planId)> onPick, bool restrict);

// Runs the work, keeping the callable (and what it captured) alive until the work is done: a coroutine
// lambda's captures live in the lambda object, not in its frame.
QCoro::Task<> runOwned(std::function<QCoro::Task<>()> work);

// Awaits a callback that answers true or false; a failure (the callbacks should not fail) counts as
// false and, when `reportFailure`, is shown as an error.
QCoro::Task<bool> answerOf(std::function<QCoro::Task<bool>()> call, bool reportFailure);

// The form frame of these dialogs: the title key's text, the preferred and the largest width and the
// least height.
FormModalOptions frameOptions(const QString& titleKey, double width, double maxWidth, double minHeight);

// Whether the dialog is still shown: not closed, not destroyed.
bool isShown(const QPointer<AppModalDialog>& dialog);

}  // namespace workspace_edit
