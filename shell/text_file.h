// Configuration files: the one place where the library reads one.
//
// A configuration file counts only when it is a regular file; a directory,
// a FIFO or a device of that name is passed over (a FIFO without a writer
// would block the open, a device such as /dev/zero would never end).  Each
// check is made with fstat on the descriptor that was opened, so the file
// that was checked is the file that is read.
#pragma once
#include <cstddef>
#include <string>

// Reads the text of the file at path, which must be a regular file that can
// be opened for reading, into text: at most maxBytes bytes, as if the file
// ended there.  With ownedOnly, the file must also belong to the current
// (effective) user and be writable neither by its group nor by others, and
// a symbolic link as the last part of the path is refused: for files in a
// shared folder such as the temporary folder, which someone else could have
// placed there.  False (text empty) when the file cannot be opened, does not
// pass the check or a read fails.
bool read_text_file(const std::string& path, std::size_t maxBytes, std::string& text, bool ownedOnly = false);
