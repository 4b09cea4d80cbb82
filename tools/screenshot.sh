#!/bin/sh
# The README picture: runs the example dialogue (220000, 8.2, 360, 12) in a tmux pane of
# 80 x 25, captures the screen once J's answer is typed, before Enter (the last line end
# scrolls the title off the top), and turns it into docs/screen.svg.
#   tools/screenshot.sh [QUENTALE [OUTPUT]]   (defaults build/quentale, docs/screen.svg)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/quentale}
output=${2:-$root/docs/screen.svg}
if [ ! -x "$program" ]; then
  echo "tools/screenshot.sh: $program is missing (make build first)" >&2
  exit 1
fi
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

# A tmux server of its own, without the user's settings or a status line.
socket=quentale-screenshot-$$
scratch=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
printf 'set -g status off\nset -g escape-time 0\nset -g history-limit 0\n' >"$scratch/tmux.conf"

# The pane keeps its screen after the program ends: a sleep holds it while it is captured,
# and a file says the program has gone. Without COLORTERM the colours are the 16 SGR ones.
tmux -L "$socket" -f "$scratch/tmux.conf" new-session -d -x 80 -y 25 \
  "unset COLORTERM; '$program'; touch '$scratch/ended'; exec sleep 600"

# Waits until the pane shows TEXT (fixed, anywhere on the screen), for up to ten seconds.
wait_for() {
  tries=0
  until tmux -L "$socket" capture-pane -p -t 0 | grep -qF -- "$1"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ]; then
      echo "tools/screenshot.sh: the screen never showed \"$1\"" >&2
      exit 1
    fi
    sleep 0.05
  done
}

# Waits for the question ending in PROMPT, then types ANSWER key by key, each key once the
# last one shows after the prompt's blank. (The capture drops trailing blanks, so the blank
# is not part of PROMPT.) answer then presses Enter.
type_answer() {
  prompt=$1
  rest=$2
  typed=
  wait_for "$prompt"
  while [ -n "$rest" ]; do
    key=${rest%"${rest#?}"}
    rest=${rest#?}
    typed=$typed$key
    tmux -L "$socket" send-keys -l -t 0 -- "$key"
    wait_for "$prompt $typed"
  done
}
answer() {
  type_answer "$@"
  tmux -L "$socket" send-keys -t 0 Enter
}

answer "e.g., 220000)?" 220000
answer "if you mean 8.2%)?" 8.2
answer "will you make?" 360
type_answer "input 0. Input?" 12
tmux -L "$socket" capture-pane -p -e -t 0 >"$scratch/screen"
tmux -L "$socket" send-keys -t 0 Enter

tries=0
until [ -e "$scratch/ended" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    echo "tools/screenshot.sh: the program did not end" >&2
    exit 1
  fi
  sleep 0.05
done
mkdir -p "$(dirname "$output")"
python3 "$root/tools/screen_to_svg.py" --columns 80 --rows 25 --background 41 \
  --title "quentale in an 80 x 25 terminal, the example dialogue at its last answer" \
  <"$scratch/screen" >"$output"
echo "tools/screenshot.sh: wrote $output"
