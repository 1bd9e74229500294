#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/broadcast.h"

class QWidget;

// Fetches a template by id; a failure reaches the dialog, which shows it.
using BroadcastTemplateLoader = std::function<QCoro::Task<BroadcastTemplate>(QString id)>;
// Creates the broadcast: true closes the dialog; false keeps it open with its values (the action has
// told the user why).
using BroadcastCreateAction = std::function<QCoro::Task<bool>(CreateBroadcastInput input)>;
// Cancels or purges the broadcast shown: true closes the dialog.
using BroadcastViewAction = std::function<QCoro::Task<bool>()>;

// A new broadcast: from scratch, from one of `templates`, or from `draft` (a broadcast sent again). The
// form is checked on save; nothing is sent while a rule fails. Completes when the dialog has closed.
QCoro::Task<> showBroadcastCreateDialog(QWidget* parent, std::optional<CreateBroadcastInput> draft,
                                        BroadcastTemplateLoader loadTemplate, BroadcastCreateAction create,
                                        QList<BroadcastTemplate> templates);

// One broadcast, read-only, with cancel (a pending broadcast, when given), purge (a sent broadcast, when
// given), repeat and close. True only when the user chose to repeat it.
QCoro::Task<bool> showBroadcastViewDialog(QWidget* parent, NotificationBroadcast broadcast,
                                          BroadcastViewAction cancel, BroadcastViewAction purge);

// What the create form checks on save, in this order: with no template, the English title and body, then
// the audience; the picked users of audience "ids"; a send time when scheduled; the version. The key of
// the first rule that fails, nothing when all pass.
std::optional<QString> broadcastCreateFormError(bool hasTemplate, const LocaleTexts& title,
                                                const LocaleTexts& body, const QString& target,
                                                qsizetype pickedUsers, bool scheduled, bool hasSendAt,
                                                const QString& version);
