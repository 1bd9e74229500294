#pragma once

// Fills BroadcastDialogServices with the use cases of the locator and the session's role check.
void installBroadcastDialogServices();
