#pragma once

class QWidget;

// Buttons that open the document previews of every kind and the documents dialog over documents held
// in memory.
QWidget* documentsSection();
