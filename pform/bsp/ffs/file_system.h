// The flash file system: a few small files, each written once and whole.
//
// Every call takes the flash lock, so it may wait for an erase; none is for interrupt level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bytes.h"

namespace orv {

/// An open file. There are five. Every call refuses a null one.
struct ffs_fcb;

enum class SeekOrigin { start, cursor, end };

/// Mounts the section FFS, which is formatted first if it holds no file system. Returns 0.
int ffs_init();

/// The mode's letters are 'r' to read, 'w' to create a file that does not exist yet, and 'X' with
/// a decimal number for the new file's attribute byte. Returns null on failure.
ffs_fcb* ffs_fopen(std::string_view path, std::string_view mode);

/// Reads up to the buffer's size. Returns the number of whole items, and of bytes.
std::size_t ffs_fread(base::MutableBytes buffer, std::size_t item_size, ffs_fcb* file);
std::size_t ffs_fread2(base::MutableBytes buffer, ffs_fcb* file);

/// Writes into RAM, at the cursor. Returns the number of items: all of them, or 0.
std::size_t ffs_fwrite(base::Bytes data, std::size_t item_size, ffs_fcb* file);

/// Only a file that is being written can seek past its end; it grows by bytes of 0xFF. Returns 0,
/// or -1 with nothing changed.
int ffs_fseek(ffs_fcb* file, std::int32_t offset, SeekOrigin origin);

/// 1 for a file that is not open, else 0, even at the end of the file.
int ffs_feof(ffs_fcb* file);

/// Appends a written file to the flash: a power cut leaves all of it or none. Returns 0 or -1; the
/// file is closed either way.
int ffs_fclose(ffs_fcb* file);

/// Returns 0, or -1 when the path names no file or the flash failed.
int ffs_remove(std::string_view path);

/// Whether the close of a new file of that path and length would fail for want of room. It then
/// prints what that close would.
bool ffs_lacks_room(std::string_view path, std::size_t length);

inline constexpr int kReplaceRefused = -1;  ///< No such directory, or a directory of that name.
inline constexpr int kReplaceFailed = -2;   ///< No room, or the flash failed.

/// Writes a whole file in place of the one of that path, if there is one. The new copy is appended
/// while the old one stands, and only then is the old one removed, so a power cut leaves the old
/// content or the new. The file system is compacted first only when the new copy does not fit
/// beside the old. Returns 0, `kReplaceRefused` or `kReplaceFailed`.
int ffs_replace(std::string_view path, base::Bytes data);

/// Wins back the space of removed files. A power cut in it leaves every file, unless the files
/// left need every block of the file system. Returns 1.
int defragffs();

}  // namespace orv
