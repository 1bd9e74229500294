#pragma once

#include <QFileDevice>
#include <QString>

// Files that hold what the user did and saw (the support log, the pictures of colleagues kept between
// runs) are readable by their owner alone: folders 0700, files 0600. Folders and files made before, by
// an older build or another program, are closed as well.

inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

// Takes group and others off the file or folder; what the owner may do stays as it is.
void closeToOthers(const QString& path);

// The folder at `path`, made 0700 when it is not there (its parents as the system makes them), else
// closed to others. False when it cannot be made.
bool ensureOwnerOnlyFolder(const QString& path);
