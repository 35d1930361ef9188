// The search for the reactor block's configuration file (kReactorConfigFile)
// in a list of folders, and the reading of its text: which entries of that
// name can serve as the file, why the others cannot (a folder, a link to
// nothing, a file others may write in a shared folder ...), and the file's
// first kMaxConfigFileBytes bytes.  Everything here looks at the file
// system; the parse of the text it finds (config.h) does not.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "reactor/config.h"

// The most of the file that is read; a longer file is read as if it ended
// there.
constexpr std::size_t kMaxConfigFileBytes = std::size_t{1} << 20;

// Reads the file at path as read_text_file does (a regular file; with
// ownedOnly, the user's own and writable by no one else), its first
// kMaxConfigFileBytes bytes; of a longer file the rest is not read, and
// notes (when given) receives a line that says so.  False when the file
// cannot be read.
bool read_reactor_config_text(const std::string& path, bool ownedOnly, std::string& text,
                              std::vector<std::string>* notes = nullptr);

// One folder in which the file is looked for.
struct ConfigFolder {
  std::string path;
  // The file counts only when the current user owns it and neither its
  // group nor others may write it, and not through a symbolic link (for
  // shared folders such as the temporary folder).
  bool ownedOnly = false;
  const char* role = "";  // how the progress lines name the folder: "the working folder"
};

// The file's path in a folder: folder and name joined with '/' (none added
// where the folder ends with one); "" for an empty folder.
std::string reactor_config_path(const std::string& folder);

// Why the entry at path cannot serve as the file, in a few words ("a
// folder", "a symbolic link to nothing", "a FIFO", "writable by others than
// its owner", "cannot be opened: Permission denied"); "" when nothing of
// that name is there.  With ownedOnly the checks of a shared folder apply.
std::string config_entry_problem(const std::string& path, bool ownedOnly);

// A path as a progress line shows it: control bytes as \xHH, so that a
// path cannot break or forge a line.
std::string shown_path(const std::string& path);

// What the search found.
struct ConfigSearch {
  std::string path;       // the file read, "" when none was
  const char* role = "";  // its folder's role
  std::string text;       // its first kMaxConfigFileBytes bytes
  // Each entry of the file's name that was passed over, as a progress line
  // shows it: "./KZRXRCfg.dat (a folder)".
  std::vector<std::string> passedOver;
  std::vector<std::string> notes;  // of the reading (a file cut at the cap)
};

// Tries the folders in order and reads the first one's file that passes
// read_reactor_config_text (with the folder's ownedOnly); an empty folder,
// and a path an earlier folder gave already, are skipped.  Whatever of the
// file's name was found in a folder before and could not be read is listed
// with the reason.
ConfigSearch search_reactor_config(const std::vector<ConfigFolder>& folders);
