#pragma once
// The files the player keeps in "Save\" ("Save\Config.dat", "Save\Script.dat"): a file that exists but
// does not load is kept aside before anything is written over it, and every write that fails is said on
// stderr and counted, so that the program's exit status tells of it.

// Copies a file that exists but did not load to path + ".bad" and says so. 1 when kept; 0 when the copy
// failed (said, and counted): the caller must then leave the file as it is for the rest of the run.
int KeepDamagedFile(const char* path);
// Says that path could not be written (error: the errno of the failure, 0 when unknown), by its name and
// by where it is on disk, and that the old file stays, or that nothing was written where there was none;
// counted. A file whose writes keep failing is said once, until a write of it succeeds again.
void ReportWriteFailure(const char* path, int error);
// The same line, said as seldom, but not counted: a save's failure is the player's to see on screen.
void SayWriteFailure(const char* path, int error);
// A write of path succeeded: its next failure is said again.
void ReportWriteSuccess(const char* path);
// Says that path was not written because it is damaged and could not be kept aside; counted.
void ReportFileLeftAlone(const char* path);
// The failures said since the program started.
int KeptFileFailures();
// Back to none counted or said, as at start (part of ResetGameData).
void ResetKeptFileFailures();
