#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/broadcast.h"

class QWidget;

// Saves the template: true closes the dialog; false keeps it open with its values.
using BroadcastTemplateSaveAction = std::function<QCoro::Task<bool>(BroadcastTemplateInput input)>;

// Creates a template (none given) or edits one. Completes when the dialog has closed.
QCoro::Task<> showBroadcastTemplateEditDialog(QWidget* parent, BroadcastTemplateSaveAction save,
                                              std::optional<BroadcastTemplate> edited = std::nullopt);

// What the template form checks on save, in this order: the trimmed name, the English title, the English
// body, the version. The key of the first rule that fails, nothing when all pass.
std::optional<QString> broadcastTemplateFormError(const QString& name, const LocaleTexts& title,
                                                  const LocaleTexts& body, const QString& version);
