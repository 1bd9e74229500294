#pragma once

// Wires the support issue dialogs to the issues use cases, the health check and the workspace session.
void installIssueDialogServices();
