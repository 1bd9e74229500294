#pragma once

// Puts the notification views' services in place: the viewer's lookup on the service and the opening of
// a clicked OS notification. The frames' bell and inbox panel are set by the shell.
void installNotificationViewServices();
