#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How a document is previewed, chosen from its name and content type alone.
enum class DocumentPreviewKind { pdf, image, markdown, text, archive };

// The first rule that holds: PDF, image, markdown, text, then an archive other than 7z; nothing when
// the file cannot be previewed.
std::optional<DocumentPreviewKind> documentPreviewKind(const QString& name, const QString& contentType = {});

bool isDocumentPreviewable(const QString& name, const QString& contentType = {});

// The bytes as UTF-8; every malformed sequence becomes U+FFFD, so decoding never fails.
QString decodeDocumentPreviewText(const QByteArray& bytes);
