#!/bin/sh
# A small stand-in command processor for the distribution's batch programs:
#   command_processor.sh /C NAME
# runs the lines of the batch file NAME in the current directory. It knows
# the few commands the sample batch programs use: ECHO (and @ECHO OFF), REM,
# MD / MKDIR, COPY, and blank lines. Paths take backslashes; a leading "@"
# is dropped. An unknown command is reported and skipped.
if [ "$#" -ne 2 ] || { [ "$1" != "/C" ] && [ "$1" != "/c" ]; }; then
    echo "usage: command_processor.sh /C BATCHFILE" >&2
    exit 1
fi
batch=$2
if [ ! -f "$batch" ]; then
    echo "Bad command or file name"
    exit 1
fi
set -f
# Each line: strip the CR of the DOS line end and a leading "@".
tr -d '\r' < "$batch" | while IFS= read -r line || [ -n "$line" ]; do
    line=${line#@}
    command=$(printf '%s' "$line" | awk '{print toupper($1)}')
    rest=$(printf '%s' "$line" | sed 's/^[[:space:]]*[^[:space:]]*[[:space:]]*//')
    case "$command" in
        "" | REM) ;;
        ECHO)
            upper=$(printf '%s' "$rest" | tr '[:lower:]' '[:upper:]')
            if [ "$upper" != "OFF" ] && [ "$upper" != "ON" ]; then printf '%s\n' "$rest"; fi
            ;;
        MD | MKDIR)
            mkdir -p "$(printf '%s' "$rest" | tr '\\' '/')"
            ;;
        COPY)
            set -- $(printf '%s' "$rest" | tr '\\' '/')
            if [ "$#" -ne 2 ]; then
                echo "Required parameter missing"
            elif cp -p "$1" "$2"; then
                echo "        1 file(s) copied"
            else
                echo "        0 file(s) copied"
            fi
            ;;
        *)
            echo "Bad command or file name"
            ;;
    esac
done
exit 0
