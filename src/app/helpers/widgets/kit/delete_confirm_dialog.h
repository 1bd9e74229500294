#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QDialog;
class RepaintSource;
class QWidget;

// The standard questions before an action and the one-button notices. Each is a window-modal dialog
// over the parent's window; the close icon, Escape or a click outside closes it with no result.
// Callers treat only true as confirmation.

// Delete, remove, purge: true for the delete action, false for cancel, nothing otherwise.
QCoro::Task<std::optional<bool>> showDeleteConfirmDialog(QWidget* parent, const QString& title,
                                                         const QString& message,
                                                         const std::optional<QString>& okLabel = {});

// Activate, deactivate, reopen: true for the action, false for cancel or Enter, nothing otherwise.
// The message comes before the title here.
QCoro::Task<std::optional<bool>> showActionConfirmDialog(QWidget* parent, const QString& message,
                                                         const QString& title,
                                                         const std::optional<QString>& okLabel = {});

// A notice with one button ("OK" unless a label is given); completes when the dialog closes.
QCoro::Task<> showInfoDialog(QWidget* parent, const QString& message, const QString& title,
                             const std::optional<QString>& okLabel = {});

// A delete or block question that stays open while the deletion runs. The dialog follows its owner
// (the screen's controller): it re-asks `isBusy` each time the controller repaints `updateId` (every repaint
// when absent); while busy both buttons are disabled and Enter does nothing. `onConfirm` gets the dialog and
// closes it when the deletion succeeded; on failure it leaves it open. Completes when the dialog closes.
QCoro::Task<> showReactiveDeleteConfirmDialog(QWidget* parent, RepaintSource* controller,
                                              std::function<bool()> isBusy,
                                              std::function<QCoro::Task<>(QDialog* dialog)> onConfirm,
                                              const QString& title, const QString& message,
                                              const std::optional<QString>& confirmLabel = {},
                                              const std::optional<QString>& updateId = {});
