/*
 * Hands every caller the same mutable callback table, built empty on first use.
 */
#include "helpers/widgets/issues/issue_dialog_services.h"

IssueDialogServices& IssueDialogServices::instance() {
  static IssueDialogServices services;
  return services;
}
