#pragma once
// The files the player keeps in "Save\" ("Save\Config.dat", "Save\Script.dat"): a file that exists but
// does not load is kept aside before anything is written over it, and every write that fails is said on
// stderr and counted, so that the program's exit status tells of it.

// Copies a file that exists but did not load to path + ".bad" and says so. 1 when kept; 0 when the copy
// failed (said, and counted): the caller must then leave the file as it is for the rest of the run.
int KeepDamagedFile(const char* path);
// Says that path could not be written (error: the errno of the failure, 0 when unknown) and that the
// old file stays, or that nothing was written where there was none; counted.
void ReportWriteFailure(const char* path, int error);
// The end of the line that says a write of path failed: the previous file is kept, or, where there is
// no file, nothing was written.
const char* WriteOutcome(const char* path);
// Says that path was not written because it is damaged and could not be kept aside; counted.
void ReportFileLeftAlone(const char* path);
// The failures said since the program started.
int KeptFileFailures();
// Back to none said, as at start (part of ResetGameData).
void ResetKeptFileFailures();
