/*
 * Opens the shared organisation search dialog with its boolean argument fixed to true and returns
 * that dialog's task unchanged.
 */
#include "helpers/widgets/catalogue/ws_org_search_dialog.h"

QCoro::Task<> showWsOrgSearchDialog(QWidget* parent, OrgSelectedCallback onPick, OrgSearchFunction onSearch,
                                    const QString& title) {
  return showOrgSearchDialog(parent, true, std::move(onPick), std::move(onSearch), title);
}
