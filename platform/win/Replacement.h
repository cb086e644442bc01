// The new content of a file that is put in place of the old by a rename, written
// so that a program ending meanwhile leaves no partial copy beside the file.
#pragma once

#include <string>

namespace win {

// Opens a file for the new content in the folder of `native`: a file without a
// name where the file system allows it, which goes away with the program if it
// ends before the rename; otherwise a file named `prefix` followed by six letters
// or digits, with its path in `temp`. -1 with errno set on failure. `prefix` is
// the path of the folder followed by the start of the names.
int OpenReplacement(const std::string &prefix, std::string &temp);

// Gives the file `fd` of OpenReplacement a name for the moment of the rename, if
// it has none yet; `temp` then holds that name (`prefix` and six characters).
// Call before the descriptor is closed. False with errno set when no name can be
// given.
bool NameReplacement(int fd, const std::string &prefix, std::string &temp);

// Removes the files named `prefix` followed by six letters or digits: copies left
// by a program that ended while it replaced the file. Done once per `prefix` in a
// process (the first write of the file), by a caller that holds the lock every
// writer of the file takes before it writes a copy. The paths removed are
// reported to `removed`, when given.
void RemoveLeftoverReplacements(const std::string &prefix, void (*removed)(const std::string &) = nullptr);

} // namespace win
