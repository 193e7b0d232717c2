// Every text the command processor shows, in one table: DOS's own wording.
#pragma once

namespace batch_msg {

inline constexpr char BAD_COMMAND[] = "Bad command or file name\n";
inline constexpr char LABEL_NOT_FOUND[] = "Label not found\n";
inline constexpr char FILE_NOT_FOUND[] = "File not found\n";
inline constexpr char FILE_NOT_FOUND_NAME[] = "File not found - %s\n";
inline constexpr char INVALID_DIRECTORY[] = "Invalid directory\n";
inline constexpr char UNABLE_TO_CREATE_DIRECTORY[] = "Unable to create directory\n";
inline constexpr char RD_FAILED[] = "Invalid path, not directory,\nor directory not empty\n";
inline constexpr char RD_CURRENT[] = "Attempt to remove current directory - %s\n";
inline constexpr char REN_FAILED[] = "Duplicate file name or file not found\n";
inline constexpr char PARAMETER_MISSING[] = "Required parameter missing\n";
inline constexpr char INVALID_DRIVE[] = "Invalid drive specification\n";
inline constexpr char ACCESS_DENIED[] = "Access denied\n";
inline constexpr char WRITE_PROTECT[] = "Write protect error\n";
inline constexpr char WRITE_PROTECT_DRIVE[] = "Write protect error writing drive %c\n";
inline constexpr char DISK_FULL[] = "Insufficient disk space\n";
inline constexpr char PATH_NOT_FOUND[] = "Path not found\n";
inline constexpr char FILE_CREATION_ERROR[] = "File creation error\n";
inline constexpr char READ_FAULT[] = "Read fault error reading drive %c\n";
inline constexpr char SYNTAX_ERROR[] = "Syntax error\n";
inline constexpr char INVALID_SWITCH[] = "Invalid switch - %s\n";
inline constexpr char TOO_MANY_PARAMETERS[] = "Too many parameters - %s\n";
inline constexpr char INVALID_PARAMETER[] = "Invalid parameter - %s\n";
inline constexpr char OUT_OF_ENVIRONMENT[] = "Out of environment space\n";
inline constexpr char NESTING_TOO_DEEP[] = "Insufficient memory\n";
inline constexpr char BATCH_FILE_MISSING[] = "Batch file missing\n";
inline constexpr char PIPE_ERROR[] = "Intermediate file error during pipe\n";
inline constexpr char FOR_NESTED[] = "FOR cannot be nested\n";
inline constexpr char ECHO_IS[] = "ECHO is %s\n";
inline constexpr char PAUSE[] = "Press any key to continue . . .";
inline constexpr char TERMINATE[] = "Terminate batch job (Y/N)?";
inline constexpr char DELETE_ALL[] = "All files in directory will be deleted!\nAre you sure (Y/N)?";

// CHOICE
inline constexpr char CHOICE_BAD_KEYS[] =
    "CHOICE: invalid choice switch syntax. Expected form: /C[:]choices\n";
inline constexpr char CHOICE_BAD_TIMEOUT[] =
    "CHOICE: invalid time-out switch syntax. Expected form /T[:]c,nn\n";
inline constexpr char CHOICE_BAD_DEFAULT[] =
    "CHOICE: Timeout default not in specified (or default) choices.\n";
inline constexpr char CHOICE_BAD_SWITCH[] = "CHOICE: invalid switch - %s\n";

// ATTRIB
inline constexpr char ATTRIB_NOT_KEPT[] = "This disk keeps only the R attribute - %s\n";
inline constexpr char ACCESS_DENIED_NAME[] = "Access denied - %s\n";
inline constexpr char PARAMETER_FORMAT[] = "Parameter format not correct - %s\n";

// DIR, VER, VOL, PATH, BREAK, VERIFY
inline constexpr char VOLUME_NO_LABEL[] = " Volume in drive %c has no label";
inline constexpr char DIR_OF[] = " Directory of %s";
inline constexpr char DIR_FILES[] = "%9ld file(s) %14s bytes";
inline constexpr char DIR_FREE[] = "%32s bytes free";
inline constexpr char DIR_TOTAL[] = "Total files listed:";
inline constexpr char DIR_CONTINUING[] = "(continuing %s)";
inline constexpr char VERSION[] = "\nMS-DOS Version 6.22\n\n";
inline constexpr char NO_PATH[] = "No Path\n";
inline constexpr char BREAK_IS[] = "BREAK is %s\n";
inline constexpr char VERIFY_IS[] = "VERIFY is %s\n";
inline constexpr char ON_OR_OFF[] = "Must specify ON or OFF\n";

// COPY
inline constexpr char COPIED[] = "%9d file(s) copied\n";
inline constexpr char ONTO_ITSELF[] = "File cannot be copied onto itself\n";
inline constexpr char CONTENT_LOST[] = "Content of destination lost before copy\n";

// XCOPY
inline constexpr char XCOPY_READING[] = "Reading source file(s)...\n";
inline constexpr char XCOPY_COPIED[] = "%d File(s) copied\n";
inline constexpr char XCOPY_ASK[] =
    "Does %s specify a file name\nor directory name on the target\n(F = file, D = directory)?";
inline constexpr char XCOPY_CYCLIC[] = "Cannot perform a cyclic copy\n";

}  // namespace batch_msg
