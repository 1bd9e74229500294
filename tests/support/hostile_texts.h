#pragma once

// Texts a broken service or a hostile colleague could put in any text field, in the shapes whose cost
// lies in laying them out rather than in their length: many short lines, bidirectional controls never
// closed, characters carrying long runs of combining marks, markdown nested deep, and words that are also
// keys of the program's texts. Each comes as UTF-8 of about `bytes` bytes (the protocol's strings) and,
// through QString::fromStdString, as the text a widget is given.

#include <iterator>
#include <string>

namespace test {

// `x\n` repeated: `bytes / 2` lines of one letter.
inline std::string manyShortLines(int bytes) {
  std::string text;
  text.reserve(std::size_t(bytes));
  while (int(text.size()) + 2 <= bytes) text += "x\n";
  return text;
}

// Words in Latin and Hebrew letters, each after an embedding, override or isolate that is never closed:
// every control opens a level the layout keeps to the end of the paragraph.
inline constexpr const char* kBidiOpens[] = {
    "\u202E", "\u202D", "\u202B", "\u202A", "\u2067", "\u2066", "\u2068", "\u200F", "\u061C",
};

inline std::string bidiOverrides(int bytes) {
  const auto& opens = kBidiOpens;
  std::string text;
  text.reserve(std::size_t(bytes) + 16);
  for (std::size_t i = 0; int(text.size()) < bytes; ++i) {
    text += opens[i % std::size(opens)];
    text += (i % 2) ? "\u05E9\u05DC\u05D5\u05DD " : "abc ";
  }
  return text;
}

// `controls` of the controls above, each before one letter (Latin and Hebrew in turn): the most controls
// in the fewest characters.
inline std::string bidiControlRun(int controls) {
  std::string text;
  for (int n = 0; n < controls; ++n) {
    text += kBidiOpens[std::size_t(n) % std::size(kBidiOpens)];
    text += (n % 2) ? "\u05E9" : "a";
  }
  return text;
}

// Letters each carrying fifty combining marks (acute, grave, tilde, ring in turn): a cluster the shaper
// takes whole.
inline std::string combiningMarks(int bytes) {
  static const char* const marks[] = {"\u0301", "\u0300", "\u0303", "\u030A"};
  std::string text;
  text.reserve(std::size_t(bytes) + 16);
  for (int n = 0; int(text.size()) < bytes; ++n) {
    if (n % 51 == 0) {
      text += 'a';
    } else {
      text += marks[n % std::size(marks)];
    }
  }
  return text;
}

// A line of `letters` letters whose last carries `marks` combining marks, repeated to about `bytes`:
// one cluster of thousands of marks that a view cutting its long lines into pieces may cut through.
inline std::string lettersThenMarks(int bytes, int letters, int marks) {
  static const char* const kinds[] = {"\u0301", "\u0300", "\u0303", "\u030A"};
  std::string text;
  text.reserve(std::size_t(bytes) + std::size_t(letters) + std::size_t(marks) * 2);
  while (int(text.size()) < bytes) {
    text.append(std::size_t(letters), 'a');
    for (int n = 0; n < marks; ++n) text += kinds[n % std::size(kinds)];
  }
  return text;
}

// Markdown nested deep: `quotes` block quotes one inside the other (">>>…>", as markdown writes them), then
// a list whose every item holds the next, `levels` deep (each two spaces further in), again and again to
// about `bytes`. A markdown view parses it as nesting; a label lays it out as punctuation, the quotes one
// unbroken run.
inline std::string deepMarkdown(int bytes, int quotes = 10000, int levels = 400) {
  std::string text;
  text.reserve(std::size_t(bytes) + std::size_t(quotes) + std::size_t(levels) * 2 + 8);
  while (int(text.size()) < bytes) {
    text.append(std::size_t(quotes), '>');
    text += " x\n\n";
    for (int level = 0; level < levels; ++level) {
      text.append(std::size_t(level) * 2, ' ');
      text += "- x\n";
    }
    text += '\n';
  }
  text.resize(std::size_t(bytes));
  return text;
}

// Words that are also keys of the program's texts or messages: a name that reads "save" is shown as
// "save", never as the button's label.
inline const char* const kKeyLikeTexts[] = {"save", "close", "cancel", "common.timeout", "yes", "delete"};

}  // namespace test
