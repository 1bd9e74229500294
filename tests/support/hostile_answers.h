#pragma once

// Hostile answers of the service, made from the answer's own descriptor by protobuf reflection: what a
// broken service or a hostile colleague could send in any answer, whatever its type. Used with the fake
// back end's response mutator, which hands over the service's own answer to change:
//
//   backend.setResponseMutator(path, [](google::protobuf::Message& answer, const test::FakeCall&) {
//     test::makeHostile(answer, test::HostileShape::longText);
//   });
//
// Each shape returns the fields it changed ("zenmor.Issue.summary"), so that a failure can name them, and
// takes a set of those names to change only them (to find which field of an answer costs the time).

#include <google/protobuf/message.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace test {

enum class HostileShape {
  // Every string field one line of `textBytes` without a break.
  longText,
  // Every string field `markupBytes` of open tags, brackets and spans, none closed.
  markup,
  // Every string field `textBytes` of one-letter lines.
  shortLines,
  // Every string field `textBytes` of bidirectional controls never closed, then letters each carrying
  // fifty combining marks.
  bidiMarks,
  // Every string field a word that is also a key of the program's texts ("save", "close"...), in turn.
  keyLike,
  // Every string field `textBytes` of the text shapes above one after the other (short lines, controls
  // and marks, markup, a long line), each field starting with the next of them, so that whatever a
  // widget keeps of a text's beginning, some field leads with each; and before them, in every field, a
  // head of 761 characters that passes the bounds of lines, bidirectional controls and marks by itself
  // (a name cut to a thousand characters still passes them all).
  mixedText,
  // Every repeated field `rows` entries (copies of the service's own, their ids made unique), where the
  // client asked for a page of twenty.
  manyRows,
  // Paging that never ends: page counts and totals at their maximum, "more" flags set.
  endlessPages,
  // Every number at its limit (the largest, and the lowest, in turn), every time at the first or the
  // last second a time stamp can name; ids and the paging's own numbers keep the service's.
  limits,
  // Every bytes field a progressive JPEG of `scans` scans.
  pictures,
  // Every bytes field a GIF whose logical screen is `gifScreen` and its one image 1 x 1.
  gifScreen,
};

const char* shapeName(HostileShape shape);

struct HostileSizes {
  int textBytes = 1 << 20;
  int markupBytes = 300 * 1024;
  int rows = 20000;
  int scans = 1000;
  int gifScreenSide = 8000;
  // What the texts and pictures of one answer may add in all, so that an answer stays within what the
  // client takes (64 MiB): shared evenly among every string field of the answer (each gets at most
  // `textBytes`, fewer when there are many), so that every row gets the shape, the last as the first.
  std::size_t answerBytes = 24u << 20;
};

// One line of `bytes` letters and digits without a space or a break.
std::string unbrokenLine(int bytes);
// `bytes` of markup opened and never closed: spans with styles, bold, links, brackets, emphasis.
std::string openMarkup(int bytes);
// A progressive JPEG of 1024 x 1024 pixels, flat enough that its scans are small, whose last scan is
// repeated until it has `scans`: cheap to send, dear to decode.
std::string progressiveJpeg(int scans);
// The text shapes of `bytes` (at most; cut on a character's boundary), `lead` choosing which of the
// mixed text's parts comes first.
std::string shapedText(HostileShape shape, int bytes, int lead = 0);

// A text document of about `bytes` (at most) in the shapes that cost its view the most: a quarter short
// lines, a quarter bidirectional controls never closed, a quarter letters of fifty combining marks, and
// the rest long lines of 64 KB each ending in a cluster of 9,999 marks.
std::string hostileTextDocument(int bytes);

// Rows of an answer's lists in their wire form, to append to its encoding (FakeBackend::setResponseAppender:
// joined encodings merge, so each list grows by them) without making a message of each: `rows` more in
// every list at the top of the answer, and in every list of each part of it that holds one message (an
// issue's comments in the answer that holds the issue). Each row is as small as its type allows: its own
// id (the field "id", else its first text field ending in "_id") `idPrefix`, the list's field number and
// a number, nothing else; a list of texts gets such texts. With `lists`, only the lists at the top of those
// names grow. The rows of all lists take at most `maxBytes`, shared evenly (each list stops short of
// `rows` when its share is spent), so that the answer stays within what the client takes (64 MiB): three
// million rows of one list take some 45 MB.
inline constexpr std::size_t kTinyRowsMaxBytes = 48u << 20;
std::string tinyRows(const google::protobuf::Descriptor* answer, int rows, const std::string& idPrefix = "r",
                     const std::set<std::string>& lists = {}, std::size_t maxBytes = kTinyRowsMaxBytes);
// The id tinyRows gives row `n` of the list of field number `list` at the top of the answer.
std::string tinyRowId(const std::string& idPrefix, int list, int n);

// Changes the answer in place into the shape; only the fields named in `only` when it is given.
// Returns the full names of the fields changed, each once, in the order met.
std::vector<std::string> makeHostile(google::protobuf::Message& answer, HostileShape shape,
                                     const HostileSizes& sizes = {},
                                     const std::set<std::string>* only = nullptr);

}  // namespace test
