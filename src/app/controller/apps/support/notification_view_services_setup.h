#pragma once

// Puts the notification views in place: the viewer's lookup on the service, the opening of a clicked
// OS notification, and the bell and inbox panel of the frames.
void installNotificationViewServices();
