#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class QSocketNotifier;

// One renderer process and the program's end of it: the socket of packets (renderer/pdf_render_protocol.h)
// and the memory the renderer draws pages into, which the program maps for reading only. The pixels'
// file is sealed at its size, so the renderer can neither grow nor shrink what the program reads.
//
// The renderer gets nothing of the program's but its socket and the home folder's path (where the
// user's own fonts are): no variable of the program's environment (the sanitizers' settings aside, in
// the test tree), a session and process group of its own, which is killed as one, so that nothing it
// starts outlives it; it closes every other descriptor itself and confines itself once it holds its
// document (renderer/renderer_process.h).
class PdfRendererChannel : public QObject {
 public:
  // The renderer's resident memory: a scanned page at 300 dpi drawn 4,000 pixels wide takes some
  // 150 MiB, with the sanitizers' own.
  static constexpr int kMemoryMiB = 1024;

  // The renderer beside the program (zenmor-renderer), started with its bound of memory.
  static PdfRendererChannel* startRenderer();
  // `program` started with its end of the socket as pdf_render::kSocketFile; null when the socket or
  // the memory cannot be had.
  static PdfRendererChannel* start(const QString& program, const QStringList& arguments);
  static QString rendererPath();
  ~PdfRendererChannel() override;

  QProcess* process() const { return _process; }
  QSocketNotifier* readable() const { return _readable; }
  int socket() const { return _socket; }
  const uchar* pixels() const { return _pixels; }
  bool alive() const;
  // The renderer's process id; 0 once it has ended.
  qint64 processId() const;

  // A message, sent at once: false when the renderer has closed its end.
  bool send(const QByteArray& message);
  // The first message: the document's length, and its file and the pixels' handed over.
  bool sendDocument(int documentFile, quint32 length);
  // Kills the renderer now and lets the event loop collect its end, after which the object goes:
  // nothing here waits for the process.
  void retire();
  // At the program's end: the renderer killed and its end collected now, which takes no time a killed
  // process needs (a process object destroyed running would wait for it and warn).
  void end();

 private:
  PdfRendererChannel(int socket, int pixelsFile, const uchar* pixels)
      : _socket(socket), _pixelsFile(pixelsFile), _pixels(pixels) {}
  // SIGKILL to the renderer's process group.
  void kill();

  QProcess* _process = nullptr;
  QSocketNotifier* _readable = nullptr;
  int _socket = -1;
  int _pixelsFile = -1;
  const uchar* _pixels = nullptr;
};
