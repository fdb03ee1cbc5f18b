// One run per folder: a run holds an advisory lock on "TAV_RUN.lock" in each folder it writes
// to (the card file's folder, and the wave simulation file's), from before its log is started
// until it ends. A second run that finds a folder locked stops at once, naming the folder and
// the process that holds it. The operating system drops the lock when its process ends, however
// it ends, so a killed run never blocks the next one; the small file itself stays.
#pragma once
#include <string>

namespace tav {

// Takes the lock of `folder` ("" is the current folder) for a run of `control_file`, or stops
// naming the running process. A folder this process holds already is passed over.
void run_lock_folder(const std::string& folder, const std::string& control_file);

// Gives back every lock this process holds (the end of a run).
void run_unlock_folders();

// Name of the lock file in a folder.
inline constexpr const char* kRunLockName = "TAV_RUN.lock";

}  // namespace tav
