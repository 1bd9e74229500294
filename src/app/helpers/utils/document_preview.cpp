/*
 * Picks a preview kind by running a name and a content type through ordered rules, where the first
 * match wins. The first four rules compare bounded, lower-cased input and accept either the
 * extension or the type; the archive rule is left to documentArchiveKind.
 */
#include "helpers/utils/document_preview.h"

#include <QStringList>

#include "helpers/utils/document_archive.h"
#include "helpers/utils/document_filename.h"

namespace {

// The search is case-sensitive, so the text must already be lower-cased.
bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts) {
    if (text.contains(QLatin1String(part))) return true;
  }
  return false;
}

bool isPdfContentType(const QString& type) {
  return type.contains(u"pdf");
}

bool isImageContentType(const QString& type) {
  // Other image types, such as "image/webp", fall through to the later rules.
  return type.startsWith(u"image/") && containsAny(type, {"jpeg", "jpg", "png", "gif", "bmp"});
}

bool isMarkdownContentType(const QString& type) {
  return type.contains(u"markdown");
}

bool isTextContentType(const QString& type) {
  // "text/markdown" also starts with "text/", so it is excluded here and the answer does not
  // depend on the order of the calls.
  return !type.contains(u"markdown") &&
         (type.startsWith(u"text/") || containsAny(type, {"json", "csv", "plain"}));
}

}  // namespace

std::optional<DocumentPreviewKind> documentPreviewKind(const QString& fullName, const QString& contentType) {
  const QString name = documentKindNamePart(fullName);
  QString ext = documentFilenameExtension(name).toLower();
  if (ext.startsWith(u'.')) ext.remove(0, 1);
  const QString type = documentKindTypePart(contentType).toLower();
  const auto is = [&ext](std::initializer_list<const char*> extensions) {
    for (const char* e : extensions) {
      if (ext == QLatin1String(e)) return true;
    }
    return false;
  };
  // Rule order outranks the extension: "notes.txt" with type "application/pdf" is a PDF.
  if (is({"pdf"}) || isPdfContentType(type)) return DocumentPreviewKind::pdf;
  if (is({"jpg", "jpeg", "gif", "png", "bmp"}) || isImageContentType(type)) return DocumentPreviewKind::image;
  if (is({"md", "markdown"}) || isMarkdownContentType(type)) return DocumentPreviewKind::markdown;
  if (is({"txt", "csv", "json", "log"}) || isTextContentType(type)) return DocumentPreviewKind::text;
  // No bytes are passed, so magic bytes cannot correct a misleading name or type here.
  const std::optional<DocumentArchiveKind> archive = documentArchiveKind(contentType, name);
  if (archive && *archive != DocumentArchiveKind::sevenZ) return DocumentPreviewKind::archive;
  return std::nullopt;
}

bool isDocumentPreviewable(const QString& name, const QString& contentType) {
  return documentPreviewKind(name, contentType).has_value();
}

QString decodeDocumentPreviewText(const QByteArray& bytes) {
  return QString::fromUtf8(bytes);
}
