#ifndef PV_TASKS_PVRESCALECOMMAND_H
#define PV_TASKS_PVRESCALECOMMAND_H

// "pictova rescale --size WxH [--exact] [--filter NAME] [--format EXT]
// [--exists skip|overwrite] SRC DST": one batch rescale without a window,
// for a server reached over ssh. Each copy fits within the size with its
// proportions kept, or gets exactly that size with --exact. It runs the manager's worker with the
// same rules, prints its progress on one line when the output is a
// terminal, and ends with a summary line.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdio>

class pvRescaleTask;

/// True when the arguments (program name first) ask for this command.
bool pvIsRescaleCommand(int argc, char** argv);

/// The whole command: initialises the toolkit's base and the image library
/// (no display), runs the task and returns the exit status: 0 when every
/// picture was written (or skipped) and after --help, 1 when any failed, 2
/// for a command line it cannot use, 130 when interrupted.
int pvRescaleCommandMain(int argc, char** argv);

/// Reads the arguments after "rescale" into `task` (its items listed from
/// the source folder). False, with the reason in `error`, for a command
/// line it cannot use.
bool pvParseRescaleArguments(const wxArrayString& args, pvRescaleTask& task, wxString* error);

/// True when the arguments ask for the command's help (--help, -h).
bool pvWantsRescaleHelp(const wxArrayString& args);
/// The command's usage with its options, what --help prints.
wxString pvRescaleHelp();
/// Why a picture failed, for its line on standard error: the error kind
/// (pvManagedTask's, pvRescaleTask::kNotRescaled) and the system's errno
/// (0 when none).
wxString pvRescaleFailureReason(int kind, int error);

/// Runs `task` (filled; taken and deleted) to its end, reporting on `out`
/// and naming each picture that failed, with the reason, on `errors`;
/// returns the exit status as pvRescaleCommandMain does. `terminal`:
/// progress on one updated line.
int pvRunRescaleTask(pvRescaleTask* task, FILE* out, bool terminal, FILE* errors = stderr);

/// The command's lines of the usage text.
wxString pvRescaleUsage();

#endif
