#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes korvane-batch's manual page and its bash completion from the help the program
# prints itself (`korvane-batch --help` and `korvane-batch COMMAND --help`), so both follow
# every command and option as it is added, with no list kept by hand. The build runs it
# whenever korvane-batch changes.
#
#   batch_docs.sh KORVANE_BATCH VERSION MANPAGE COMPLETION
#
# The help is read as korvane-batch writes it: a "  korvane-batch COMMAND ..." line per
# command, and per command a "Usage: korvane-batch COMMAND ..." line, "Options:", one
# "  TERM  explanation" line per option or argument (notes without the two-space gap are
# kept as notes) and the "Exit status: ..." line. A help that does not read that way stops
# the build naming the command, rather than leaving a page that misses it.
set -eu

[ $# -eq 4 ] || { echo "usage: $0 KORVANE_BATCH VERSION MANPAGE COMPLETION" >&2; exit 2; }
batch=$1 version=$2 manpage=$3 completion=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "batch_docs.sh: $*" >&2
  exit 1
}

"$batch" --help >"$work/help" || fail "$batch --help failed"
# A command's name is the lower-case words of its usage line before the first option.
awk '/^  korvane-batch / {
  name = ""
  for (i = 2; i <= NF && $i ~ /^[a-z][a-z0-9-]*$/; i++) name = name (name == "" ? "" : " ") $i
  print name
}' "$work/help" >"$work/names"
[ -s "$work/names" ] || fail "korvane-batch --help lists no commands"

# One file holding every command's help, each opened by a "@@ NAME" line.
: >"$work/all"
while IFS= read -r name; do
  [ -n "$name" ] || fail "a command line of korvane-batch --help has no name"
  # The name's words are separate arguments ("sequence resize").
  # shellcheck disable=SC2086
  "$batch" $name --help >"$work/one" || fail "korvane-batch $name --help failed"
  head -n 1 "$work/one" | grep -q "^Usage: korvane-batch $name " ||
    fail "korvane-batch $name --help does not start with its usage line"
  sed -n 2p "$work/one" | grep -qx "Options:" || fail "korvane-batch $name --help has no \"Options:\" line"
  grep -q "^  -" "$work/one" || fail "korvane-batch $name --help lists no option"
  grep -q "^Exit status: " "$work/one" || fail "korvane-batch $name --help has no exit status line"
  printf '@@ %s\n' "$name" >>"$work/all"
  cat "$work/one" >>"$work/all"
done <"$work/names"
exit_status=$(grep -m 1 "^Exit status: " "$work/help" | sed 's/^Exit status: //')
[ -n "$exit_status" ] || fail "korvane-batch --help has no exit status line"

# --- The manual page
awk -v version="$version" -v exit_status="$exit_status" '
# Text for groff: backslashes escaped, the hyphens of option words and of the program
# name made minus signs (so they can be copied into a shell), and a line that would start
# with a control character protected.
function esc(s,   out, word) {
  gsub(/\\/, "\\e", s)
  out = ""
  while (match(s, /[^ ]+/)) {
    out = out substr(s, 1, RSTART - 1)
    word = substr(s, RSTART, RLENGTH)
    s = substr(s, RSTART + RLENGTH)
    if (word ~ /^[[(|]*-/ || word ~ /^korvane-batch/) gsub(/-/, "\\-", word)
    out = out word
  }
  return out s
}
function text(s) {
  s = esc(s)
  return (s ~ /^[.\047]/ ? "\\&" : "") s
}
# An option or argument term: the option in bold, value names in italics ("--focus P").
function term(s,   n, w, i, out) {
  n = split(s, w, " ")
  out = ""
  for (i = 1; i <= n; i++)
    out = out (i > 1 ? " " : "") (w[i] ~ /^-/ ? "\\fB" : "\\fI") esc(w[i]) "\\fR"
  return out
}
BEGIN {
  print ".\\\" Made by the build from the help of korvane-batch and its commands; do not edit."
  print ".TH KORVANE\\-BATCH 1 \"\" \"Korvane 10 " version "\" \"User Commands\""
  print ".SH NAME"
  print "korvane\\-batch \\- make lenticular prints, test patterns and sequence edits without a window"
  print ".SH SYNOPSIS"
  print ".B korvane\\-batch"
  print ".I COMMAND"
  print "[\\fIOPTIONS\\fR] [\\fIFILES\\fR]"
  print ".br"
  print ".B korvane\\-batch"
  print ".I COMMAND"
  print ".B \\-\\-help"
  print ".br"
  print ".B korvane\\-batch \\-\\-help"
  print "|"
  print ".B \\-\\-version"
  print ".SH DESCRIPTION"
  print ".B korvane\\-batch"
  print "runs the computations of Korvane 10 for scripts and print shops: the interlaced print,"
  print "the pitch calibration, printer resolution and de\\-ghost patterns, the analysis of a"
  print "printer pattern scan, and the edits of a numbered sequence of views. A settings file"
  print "saved by a form of the window opens with \\fB\\-\\-settings\\fR, and options given with it win."
  print "Lengths are in millimetres, densities in pixels or lenses per inch."
  print ".PP"
  print "Long jobs show their progress on standard error when it is a terminal;"
  print ".B \\-\\-quiet"
  print "silences it. Any failure prints one line on standard error."
  print ".SH COMMANDS"
  print "Each command is described below as its"
  print ".B \\-\\-help"
  print "describes it: the usage line, then each option and argument with its unit and, in"
  print "brackets, its default."
}
/^@@ / { name = substr($0, 4); next }
/^Usage: / {
  heading = name
  gsub(/-/, "\\-", heading)
  print ".SS " heading
  print ".PP"
  print text(substr($0, 8))
  next
}
/^Options:$/ || /^Exit status: / { next }
/^  / {
  line = substr($0, 3)
  gap = index(line, "  ")
  if (gap > 1 && line ~ /^[-A-Z(]/) {
    print ".TP"
    print term(substr(line, 1, gap - 1))
    print text(substr(line, gap + 2))
  } else {
    print ".PP"
    print text(line)
  }
  next
}
{ print "unexpected help line in " name ": " $0 > "/dev/stderr"; failed = 1; exit 1 }
END {
  if (failed) exit 1
  print ".SH EXIT STATUS"
  print text(exit_status)
  print ".SH FILES"
  print "A sequence is read from its first view (\\fIview001.png\\fR) up to the first gap in the"
  print "numbering, with the markers \\fILR.txt\\fR, \\fIRL.txt\\fR and \\fIPAR.txt\\fR of its folder."
  print ".SH SEE ALSO"
  print ".BR korvane (1),"
  print "and the README in"
  print ".IR /usr/share/doc/korvane/ ."
}' "$work/all" >"$work/man" || fail "the help could not be made into a manual page"
mv "$work/man" "$manpage"

# --- The bash completion
awk '
# Arrays are printed in the order the help gives, so the file is the same on every build.
function choice(command, option, values) {
  if ((command SUBSEP option) in choices) return
  choices[command SUBSEP option] = values
  choice_order[++choice_count] = command SUBSEP option
}
# Every option of the command: the first word of each "  -..." term, and --help.
function flush() {
  if (name == "") return
  options[name] = options[name] " --quiet --help"
  order[++count] = name
}
/^@@ / { flush(); name = substr($0, 4); options[name] = ""; next }
/^Usage: / {
  # Fixed choices of an option, from the usage line: "--theme bright|dark", "--filter 0..5".
  n = split(substr($0, 8), w, " ")
  for (i = 1; i < n; i++) {
    option = w[i]
    sub(/^[[(]+/, "", option)
    if (option !~ /^-/) continue
    value = w[i + 1]
    sub(/[])]+$/, "", value)
    if (value ~ /^[A-Za-z0-9_]+(\|[A-Za-z0-9_]+)+$/) {
      gsub(/\|/, " ", value)
      choice(name, option, value)
    } else if (value ~ /^[0-9]+\.\.[0-9]+$/) {
      split(value, range, /\.\./)
      if (range[2] - range[1] > 10) continue
      listed = ""
      for (v = range[1] + 0; v <= range[2] + 0; v++) listed = listed (listed == "" ? "" : " ") v
      choice(name, option, listed)
    }
  }
  next
}
/^  -/ {
  split(substr($0, 3), t, " ")
  if (t[1] != "--quiet" && index(" " options[name] " ", " " t[1] " ") == 0) options[name] = options[name] " " t[1]
}
END {
  flush()
  print "# bash completion for korvane-batch"
  print "# Made by the build from the help of korvane-batch and its commands; do not edit."
  print ""
  print "_korvane_batch()"
  print "{"
  print "    local cur prev words cword"
  print "    _init_completion || return"
  print ""
  # Commands of one word, and groups whose members are the second word.
  top = ""
  for (i = 1; i <= count; i++) {
    split(order[i], nw, " ")
    if (index(" " top " ", " " nw[1] " ") == 0) top = top (top == "" ? "" : " ") nw[1]
    if (order[i] !~ / /) continue
    if (!(nw[1] in members)) groups[++group_count] = nw[1]
    members[nw[1]] = members[nw[1]] (members[nw[1]] == "" ? "" : " ") nw[2]
  }
  print "    if ((cword == 1)); then"
  print "        COMPREPLY=($(compgen -W \"" top " --help --version\" -- \"$cur\"))"
  print "        return"
  print "    fi"
  print "    local command=${words[1]}"
  print "    case $command in"
  for (g = 1; g <= group_count; g++) {
    group = groups[g]
    print "        " group ")"
    print "            if ((cword == 2)); then"
    print "                COMPREPLY=($(compgen -W \"" members[group] " --help\" -- \"$cur\"))"
    print "                return"
    print "            fi"
    print "            command+=\" ${words[2]}\""
    print "            ;;"
  }
  print "    esac"
  print ""
  print "    case \"$command $prev\" in"
  for (c = 1; c <= choice_count; c++) {
    split(choice_order[c], k, SUBSEP)
    print "        \"" k[1] " " k[2] "\") COMPREPLY=($(compgen -W \"" choices[choice_order[c]] "\" -- \"$cur\")); return ;;"
  }
  print "    esac"
  print ""
  print "    if [[ $cur == -* ]]; then"
  print "        local options"
  print "        case $command in"
  for (i = 1; i <= count; i++)
    print "            \"" order[i] "\") options=\"" substr(options[order[i]], 2) "\" ;;"
  print "            *) options=\"--help\" ;;"
  print "        esac"
  print "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))"
  print "        return"
  print "    fi"
  print "    _filedir"
  print "} &&"
  print "    complete -F _korvane_batch korvane-batch"
}' "$work/all" >"$work/completion" || fail "the help could not be made into a bash completion"
bash -n "$work/completion" || fail "the bash completion made from the help is not valid bash"
mv "$work/completion" "$completion"
