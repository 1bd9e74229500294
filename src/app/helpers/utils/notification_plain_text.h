#pragma once

#include <QString>

#include "helpers/utils/bounded_text.h"

// The plain text of a notification's title or body for an OS notification: texts written in the
// inbox's markdown lose their marks, other texts stay as they are.

// Whether the text uses any of the markdown forms the inbox writes (alignment blocks, headings, code,
// images, links, styled spans, emphasis, quotes, lists, rules, tables).
bool looksLikeNotificationMarkdown(const QString& text);

// The text without its markdown marks, block structure kept as line breaks, trimmed.
QString stripNotificationMarkdown(const QString& text);

// The most of a title or body that is cleaned and shown: a tile, a row of the list and a desktop
// notification show a few lines of it.
inline constexpr qsizetype kMaxNotificationTextLength = kShownTextBound.length;

// The text unchanged when it is empty or does not look like markdown, else stripped; a text beyond the
// bounds of a text of its own (kShownTextBound: characters, lines, bidirectional controls, combining
// marks) first cut to its start within them, ending with an ellipsis, as shownOutsideText shows it. The
// result is always within those bounds.
QString notificationPlainText(const QString& text);

// A title as one line: its plain text (see notificationPlainText) as shownOneLine gives it, as the
// notifications list and the bell's panel show it, cut to their width.
QString notificationTitleLine(const QString& title);
