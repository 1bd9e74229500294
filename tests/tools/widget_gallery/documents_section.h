#pragma once

class QString;
class QWidget;

// Buttons that open the document previews of every kind and the documents dialog over documents held
// in memory.
QWidget* documentsSection();

// Opens the documents dialog, then the preview of a ZIP archive, over the host and grabs each into
// <base>_dialog.png and <base>_archive.png; false when an image cannot be written.
bool grabDocumentsDialogs(QWidget* host, const QString& base);
