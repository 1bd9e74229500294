#pragma once

class QLayout;

// Empties the layout and the layouts inside it: their items are deleted, their widgets hidden, taken
// out and deleted later (a widget may be running the handler that led here).
void clearLayout(QLayout* layout);
