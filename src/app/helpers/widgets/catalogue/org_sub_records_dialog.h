#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/org.h"

class QWidget;

// The operations behind the bank-account and branch lists. They complete, or
// fail with an exception that the form shows. The list callback gets pages from
// 1 of at most `limit` records; `search` is absent for no filter.
using OrgBankAccountWriteCallback = std::function<QCoro::Task<>(QString inn, OrgBankAccount bankAccount)>;
using OrgBankAccountDeleteCallback = std::function<QCoro::Task<>(QString inn, QString settlementAccount)>;
using OrgBankAccountListCallback = std::function<QCoro::Task<PaginatedBankAccounts>(
    QString inn, int page, int limit, std::optional<QString> search)>;

using OrgBranchWriteCallback = std::function<QCoro::Task<>(QString inn, OrgBranch branch)>;
using OrgBranchDeleteCallback = std::function<QCoro::Task<>(QString inn, QString kpp)>;
using OrgBranchListCallback = std::function<QCoro::Task<PaginatedBranches>(QString inn, int page, int limit,
                                                                           std::optional<QString> search)>;

// The bank accounts of the organisation with this INN, 20 at a time behind a
// filter, with a form to add, change or delete one. `count` is the number the
// caller knows, shown until the first page arrives. Completes when the dialog
// has closed.
QCoro::Task<> showOrgBankAccountsDialog(QWidget* parent, QString inn, qint64 count,
                                        OrgBankAccountWriteCallback onCreateBankAccount,
                                        OrgBankAccountDeleteCallback onDeleteBankAccount,
                                        OrgBankAccountListCallback onListBankAccounts,
                                        OrgBankAccountWriteCallback onUpdateBankAccount);

// The same for the organisation's branches.
QCoro::Task<> showOrgBranchesDialog(QWidget* parent, QString inn, qint64 count,
                                    OrgBranchWriteCallback onCreateBranch,
                                    OrgBranchDeleteCallback onDeleteBranch,
                                    OrgBranchListCallback onListBranches,
                                    OrgBranchWriteCallback onUpdateBranch);
