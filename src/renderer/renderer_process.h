#pragma once

// The steps of a renderer's life that do not draw: what it keeps of the program that started it, its
// bound of memory, the first message with the document, the requests and answers on its socket, and the
// confinement it reads the document in. The renderer (main.cpp) takes them in this order:
//
//   1. beginRenderer      at once: its own descriptors only, its end with the program's, its memory bound;
//   2. receiveDocument    the document and the pixels' memory, mapped, their files closed;
//   3. confineRenderer    from here on no file, socket, program or process of its own (below);
//   4. nextRequest / send until the program closes its end;
//   5. endRenderer        without the exit handlers, which a confined process cannot run.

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
// program's, and starts the thread that ends the process past `memoryMiB` of resident memory.
void beginRenderer(long memoryMiB);

// The first message: false when it is not the document's, or its files are not as it says.
bool receiveDocument(Mapped& mapped);

// Takes away what a renderer broken by a document could use against the user: new privileges, and
// every system call the drawing does not make. Refused with EPERM: opening, creating or naming a file,
// making or connecting a socket, running a program, starting a process, signalling another process,
// reading or writing another's memory. Allowed: memory, time, the descriptors it holds, and threads of
// its own, which run under the same filter. Every thread of the process is confined at once. False when
// the kernel refuses the filter, and the renderer must then read no document.
bool confineRenderer();

// The next request, at most kMaxMessageBytes; an empty one at the socket's end or on an error.
QByteArray nextRequest();
bool send(const QByteArray& answer);

// Ends the process at once: the exit handlers (the leak check of the sanitizers among them) would need
// what the confinement refuses.
[[noreturn]] void endRenderer(int code);

}  // namespace pdf_render
