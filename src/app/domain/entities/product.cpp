/*
 * Makes changed copies of a product and composes the texts that name it in dialogs; the title
 * label builds on the display label.
 */
#include "domain/entities/product.h"

Product Product::copyWith(const Changes& changes) const {
  Product copy = *this;
  if (changes.isActive) copy.isActive = *changes.isActive;
  if (changes.manufacturer) copy.manufacturer = changes.manufacturer;
  if (changes.updatedAt) copy.updatedAt = changes.updatedAt;
  return copy;
}

QString productDisplayLabel(const std::optional<QString>& article, const std::optional<QString>& model,
                            const std::optional<QString>& name) {
  // The model is tried before the article, though the parameters come the other way round; a blank
  // text counts as absent.
  for (const auto* candidate : {&model, &article}) {
    if (*candidate) {
      const QString trimmed = (*candidate)->trimmed();
      if (!trimmed.isEmpty()) return trimmed;
    }
  }
  return name ? name->trimmed() : QString();
}

QString productTitleLabel(const std::optional<QString>& article, const std::optional<QString>& model,
                          const std::optional<QString>& name) {
  const QString label = productDisplayLabel(article, model, name);
  const QString trimmedName = name ? name->trimmed() : QString();
  // Model "DIN 933" with name "Bolt" gives "DIN 933 · Bolt". When the label already is the name,
  // or there is no name, it is shown alone.
  if (trimmedName.isEmpty() || trimmedName == label) return label;
  return label + QStringLiteral(" · ") + trimmedName;
}
