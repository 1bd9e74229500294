/*
 * Holds the program's single set of callbacks, created on first use.
 */
#include "helpers/widgets/issue_dialog_services.h"

IssueDialogServices& IssueDialogServices::instance() {
  static IssueDialogServices services;
  return services;
}
