#pragma once

#include "helpers/widgets/stocks/ws_product_journal_dialog.h"

// The product journal of the connected workspace as the product journal window loads it: the newest
// 100 entries of the query, sorted by creation time, newest first. Screens hand it to
// showProductJournalDialog.
ProductJournalLoader workspaceProductJournalLoader();
