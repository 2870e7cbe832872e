// Files as the studio reads and writes them: whole, by host path, and saved so that a crash or a
// full disk never leaves half a file behind.
#pragma once

#include <string>
#include <string_view>

namespace studio {

struct FileError {
    int code = 0; // errno; 0 when there was no error
    std::string message; // for people: what failed, on which file
    // The save could not replace the file, though the file itself may be written: its folder takes
    // no new file. SaveFileInPlace could still save it, at the risk the message names.
    bool inPlacePossible = false;

    explicit operator bool() const { return code != 0; }
};

// The failure of what memory that ran short kept from being done to a file: "Cannot open PATH:
// there is not enough memory for it".
FileError OutOfMemory(const std::string& what, const std::string& path);

// A path as the user or an add-in spells it ("\" or "/", any case where the file system has a
// different one), made absolute against the current directory, with "." and ".." folded.
std::string AbsoluteHostPath(std::string_view path);
// A "/" path with "." and ".." folded and empty parts gone: "a/b/../c" is "/a/c", and ".." stops at "/".
std::string FoldedPath(std::string_view path);

// The last component of a path.
std::string FileNamePart(std::string_view path);
std::string DirectoryPart(std::string_view path);

// What ReadWholeFile reads: a document is a file on disk; a script may also come from a pipe or a
// device, read until it ends, as `cat` reads it.
enum class FileKinds { FilesOnly, Any };

// FilesOnly refuses what is not a regular file (a FIFO, a device, a socket) before reading, since
// the first read could wait for ever.
FileError ReadWholeFile(const std::string& path, std::string& bytes, FileKinds kinds = FileKinds::FilesOnly);

// What a file was when the studio last read or wrote it: another program's change shows as a
// different size, time or file (a save that renames over it makes a new one).
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modified = 0; // nanoseconds

    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// A file is read-only when its owner may not write it (the platform's FILE_ATTRIBUTE_READONLY).
bool IsReadOnlyFile(const std::string& path);
bool FileExists(const std::string& path);

// Writes a temporary file beside the target, flushes it, gives it the target's permission bits (and
// owner, where allowed) and renames it over the target. A target that is read-only is refused
// (EACCES) and left alone, and so is one that is a folder (EISDIR) or no file (ENODEV); a symbolic
// link is followed, so the link stays a link. Temporaries that killed saves left in the folder are
// removed first (SaveTemporaries.h).
FileError SaveFileAtomically(const std::string& path, std::string_view bytes);

// Writes over the file itself and flushes it: for a file whose folder takes no new file. The file
// keeps its owner, mode and links; a write that fails part way leaves it damaged, so this is done
// only when the user says so.
FileError SaveFileInPlace(const std::string& path, std::string_view bytes);

} // namespace studio
