// The one way the rest of the core reaches grid files: a source reads one
// format, and a set of sources picks the one for each path. A new format is a
// new source; nothing that reads through them changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/raster/file_format.h"
#include "core/raster/frame_ref.h"
#include "core/raster/grid_file.h"
#include "core/raster/quantity.h"
#include "core/raster/read_notes.h"

namespace qm {

class GridSource {
 public:
  virtual ~GridSource() = default;

  // Only the header, for the size check and the memory estimate before any
  // cell is allocated. Throws GridError.
  virtual GridHeader ReadHeader(const std::string& path) const = 0;
  // The header and every cell. ReadOptions::bytesDone counts up to
  // InputBytes(path). Throws GridError or ReadCancelled.
  virtual GridFile Read(const std::string& path, const ReadOptions& options) const = 0;
  // The units Read reports its progress in (for a text file, its size in
  // bytes). Throws GridError when the file cannot be opened.
  virtual uint64_t InputBytes(const std::string& path) const = 0;
  // The most of a file of `inputBytes` that one Read holds at a time besides
  // the grid, with `threads` threads: bounds how many files are read at once.
  virtual uint64_t HeldWhileReading(uint64_t inputBytes, std::size_t threads) const = 0;
  // The same for a frame the header pass prepared, which knows how it is read.
  virtual uint64_t HeldWhileReadingPrepared(const PreparedFrame& frame, std::size_t threads) const {
    return HeldWhileReading(frame.inputBytes, threads);
  }
  // The file's name in messages.
  virtual std::string Name(const std::string& path) const { return DisplayName(path); }

  // Files of many frames. The frames of `path` (of `variable`, in a file that
  // holds several), in the file's order; a file of one grid has one.
  virtual std::vector<FrameRef> FramesIn(const std::string& path,
                                         const std::string& variable) const {
    // Filled in place: GCC 12 at -O3 takes a braced temporary's strings for
    // uninitialised (a false -Wmaybe-uninitialized) where a source derives.
    std::vector<FrameRef> frames(1);
    frames[0].path = path;
    frames[0].key.variable = variable;
    return frames;
  }
  // The variables to choose from when a file holds several; none otherwise.
  virtual std::vector<std::string> Variables(const std::string& path) const {
    (void)path;
    return {};
  }
  // A variable's CF standard_name; "" when it states none.
  virtual std::string StandardName(const std::string& path, const std::string& variable) const {
    (void)path;
    (void)variable;
    return "";
  }
  // One frame's header and cells; for a file of one grid, the whole file.
  virtual GridHeader ReadFrameHeader(const std::string& path, const FrameKey& key) const {
    (void)key;
    return ReadHeader(path);
  }
  virtual GridFile ReadFrame(const std::string& path, const FrameKey& key,
                             const ReadOptions& options) const {
    (void)key;
    return Read(path, options);
  }
  // The header pass: the frame's header, with what lets ReadPrepared of the
  // unchanged file skip it; by default only the header and InputBytes.
  virtual PreparedFrame Prepare(const FrameRef& frame) const {
    return PreparedFrame{
        {frame}, ReadFrameHeader(frame.path, frame.key), InputBytes(frame.path), std::nullopt, 0};
  }
  // The read pass of a prepared frame.
  virtual GridFile ReadPrepared(const PreparedFrame& frame, const ReadOptions& options) const {
    return ReadFrame(frame.path, frame.key, options);
  }
  // The mesh element at map point (x, y) of the frames of `path`, as the
  // readout names it ("element 12"); "" for a grid, or where no element is.
  virtual std::string ElementAt(const std::string& path, double x, double y) const {
    (void)path;
    (void)x;
    (void)y;
    return "";
  }
  // The frame of `path` that is the ground under its other frames (a mesh's
  // own bed elevation), when it holds one. Throws GridError.
  virtual std::optional<FrameKey> TerrainIn(const std::string& path) const {
    (void)path;
    return std::nullopt;
  }
  // The quantities every frame of `path` holds besides its own, each read
  // with the frame's key and FrameKey::quantity its QuantityName ("vx").
  virtual std::vector<Quantity> QuantitiesIn(const std::string& path) const {
    (void)path;
    return {};
  }
  // The file's coordinate system as WKT; "" when it names none.
  virtual std::string CrsWkt(const std::string& path) const {
    (void)path;
    return "";
  }
  // Whether this source reads the file, from its name and its first bytes
  // (fewer for a short file), as GDAL drivers' Identify do. Opens nothing.
  virtual bool Identify(const std::string& path, std::string_view start) const {
    (void)path;
    (void)start;
    return false;
  }
  // The formats it reads as the Open dialog offers them.
  virtual std::vector<FileFormat> Formats() const { return {}; }
  // Why a file that a writer may still be at work on is not whole yet, from
  // what it holds now (a plain text grid without its closing line end may
  // have its last number cut); "" when nothing shows it.
  virtual std::string Unfinished(const std::string& path) const {
    (void)path;
    return "";
  }
  // Counted: while on, the files read may stay open between reads.
  virtual void KeepFilesOpen(bool keep) const { (void)keep; }
  // What the source noted of the files it read (read_notes.h), since the last take.
  virtual std::vector<std::string> TakeNotes() const { return qm::TakeNotes(); }
};

// Picks the source that reads a path.
class GridSources {
 public:
  virtual ~GridSources() = default;
  virtual const GridSource& For(const std::string& path) const = 0;
  // Every source's GridSource::KeepFilesOpen.
  virtual void KeepFilesOpen(bool keep) const { (void)keep; }
  // Every source's GridSource::TakeNotes, in turn.
  virtual std::vector<std::string> TakeNotes() const { return qm::TakeNotes(); }
  // Every source's formats, in the order they are asked.
  virtual std::vector<FileFormat> Formats() const { return {}; }
};

// While it lives, the files that `sources` read may stay open between reads,
// so that a file of many frames is opened once, not once per frame; they
// are closed when it ends. Meant for one loading command.
class FilesKeptOpen {
 public:
  explicit FilesKeptOpen(const GridSources& sources) : sources_(sources) {
    sources_.KeepFilesOpen(true);
  }
  ~FilesKeptOpen() { sources_.KeepFilesOpen(false); }
  FilesKeptOpen(const FilesKeptOpen&) = delete;
  FilesKeptOpen& operator=(const FilesKeptOpen&) = delete;

 private:
  const GridSources& sources_;
};

}  // namespace qm
