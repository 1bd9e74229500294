#pragma once

// The steps of a renderer's life that do not draw: what it keeps of the program that started it, its
// bound of memory, the fonts it may read, the first message with the document, the requests and
// answers on its socket, and the confinement it reads the document in. The renderer (main.cpp) takes
// them in this order:
//
//   1. beginRenderer      at once: its own descriptors only, its end with the program's;
//   2. readFontSetup      fontconfig's configuration and caches, read before any document is here;
//   3. confineRenderer    from here on no file but the fonts, read-only; no socket, program or process
//                         of its own (below); its memory bound from here on;
//   4. receiveDocument    the document and the pixels' memory, mapped, their files closed;
//   5. nextRequest / send until the program closes its end;
//   6. endRenderer        without the exit handlers, which a confined process cannot run.
//
// A renderer started ahead for the next preview waits for its document confined.

#include <QByteArray>
#include <QtGlobal>

namespace pdf_render {

// The document and the pixels' memory, mapped from the files the first message brings.
struct Mapped {
  const char* document = nullptr;
  qsizetype documentBytes = 0;
  uchar* pixels = nullptr;
};

// Closes every descriptor but the standard three and the socket, ties the process's end to the
// program's, and opens what the memory bound reads: `memoryMiB` of resident memory, bound from the
// confinement on.
void beginRenderer(long memoryMiB);

// Reads fontconfig's configuration and caches, with the user's own fonts under `home` (empty: the
// system's alone), and notes the folders they name: the fonts the confinement lets the renderer read.
// Before the confinement, which would refuse fontconfig its first reading.
// A renderer started ahead has read them before its document comes, and holds nothing of the user's.
void readFontSetup(const QByteArray& home);

// The first message: false when it is not the document's, or its files are not as it says.
bool receiveDocument(Mapped& mapped);

// What the renderer may do once confined.
struct Confinement {
  bool laid = false;  // false: the kernel refused it, and the renderer must read no document
  // The font folders readable by path. A kernel without path rules (Landlock, Linux 5.13 and later)
  // leaves the renderer no file to open: text in fonts a document does not embed cannot be drawn.
  bool fontsReadable = false;
};

// Takes away what a renderer broken by a document could use against the user: new privileges, and
// every system call the drawing does not make. Refused with EPERM: creating, writing or naming a file,
// opening one outside the font folders and fontconfig's configuration and caches (read-only, by path:
// Landlock), making or connecting a socket, running a program, starting a process, signalling another
// process, reading or writing another's memory. A system call of another ABI (32-bit, x32) ends the
// process. Allowed: memory, time, the descriptors it holds, reading the fonts, and threads of its own,
// which run under the same confinement. Every thread of the process is confined at once.
// `withPathRules` false confines the renderer as a kernel without Landlock does.
Confinement confineRenderer(bool withPathRules = true);

// The next request, at most kMaxMessageBytes; an empty one at the socket's end or on an error.
QByteArray nextRequest();
bool send(const QByteArray& answer);

// Ends the process at once: the exit handlers (the leak check of the sanitizers among them) would need
// what the confinement refuses.
[[noreturn]] void endRenderer(int code);

}  // namespace pdf_render
