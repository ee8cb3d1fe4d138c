#!/bin/sh
# An xboard engine that plays a script, for the arena's tests. Every line it
# reads goes to received.txt in its working directory. Its turn comes with
# "go" and with each move of its opponent, and it takes its arguments in
# order:
#   -v2         (first only) answer "protover 2" with ping, usermove and done
#   -setboard   (next) offer setboard too
#   WORD        a move: sent as "move WORD", and the turn is over
#   'A LINE'    an argument with a blank goes out as it is; the turn goes on
#   wait:TEXT   the turn pauses until a line containing TEXT has arrived
#   exit        the process ends with status 3
# With no arguments left it stays silent.
v2=
setboard=
if [ "$1" = "-v2" ]; then
    v2=1
    shift
fi
if [ "$1" = "-setboard" ]; then
    setboard=" setboard=1"
    shift
fi
: > received.txt
turn=0
awaiting=
while IFS= read -r line; do
    printf '%s\n' "$line" >> received.txt
    case "$line" in
    "protover "*)
        if [ -n "$v2" ]; then
            echo "feature ping=1 usermove=1$setboard myname=\"scripted\" variants=\"bughouse,crazyhouse\" done=1"
        fi ;;
    "ping "*) echo "pong ${line#ping }" ;;
    quit) exit 0 ;;
    go | "usermove "*) turn=1 ;;
    xboard | accepted* | rejected* | new | variant* | partner* | level* | easy | hard | time* | otim* | \
        force | holding* | ptell* | result* | name* | post | nopost | computer | random | white | black | \
        setboard*) ;;
    *)
        if [ -n "$v2" ]; then
            echo "Error (unknown command): $line"
        else
            turn=1
        fi ;;
    esac
    if [ -n "$awaiting" ] && grep -qF -- "$awaiting" received.txt; then
        awaiting=
    fi
    while [ "$turn" = 1 ] && [ -z "$awaiting" ] && [ $# -gt 0 ]; do
        action=$1
        shift
        case "$action" in
        exit) exit 3 ;;
        wait:*)
            awaiting=${action#wait:}
            if grep -qF -- "$awaiting" received.txt; then
                awaiting=
            fi ;;
        *" "*) printf '%s\n' "$action" ;;
        *)
            printf 'move %s\n' "$action"
            turn=0 ;;
        esac
    done
    if [ -z "$awaiting" ]; then
        turn=0
    fi
done
