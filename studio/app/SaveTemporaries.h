// The temporary file a save writes beside its target before renaming it over: named to fit beside
// any legal file name and to say which process made it, so that one left by a save that was killed
// (kill -9, a crash, a power cut) is removed once that process is gone.
#pragma once

#include <string>

namespace studio {

// A mkstemp template beside `path`: "." + the file's name, cut to fit, + ".kodrin-save-PID-XXXXXX".
std::string SaveTemporaryTemplate(const std::string& path);

// The process whose save left `name` (a file name, no folder); 0 when the name is no temporary of
// a save.
long SaveTemporaryOwner(const std::string& name);

// Removes from `directory` the temporaries of saves whose process no longer exists: regular files
// of this user only, never followed through a link. Folders it may not read or write are left as
// they are.
void RemoveAbandonedSaveTemporaries(const std::string& directory);

} // namespace studio
