#!/usr/bin/env bash
# The folders of app/ are layers: a folder includes headers of its own layer and of the layers below it only, and
# two folders of one layer never include each other. Headers are included by name through the include
# directories, so a header name belongs to one folder only, or the folder it comes from depends on link order.
# usage: app_layers_test.sh APP_DIR
set -u
# Bottom layer first.
layers=(
  "xml"
  "model"
  "skin/layout"
  "skin"
  "devops keymap multikey backlight"
  "main"
)
declare -A rank owner sideways
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done
faults=0 crossings=0
fault() { echo "$*"; faults=$((faults + 1)); }

cd "$1" || exit 2
mapfile -t files < <(find . \( -name '*.h' -o -name '*.cpp' \) -printf '%P\n' | sort)
(( ${#files[@]} > 0 )) || { echo "no sources under $1"; exit 2; }
for f in "${files[@]}"; do
  folder=${f%/*}
  [[ -n ${rank[$folder]+x} ]] || fault "$folder: a folder of app/ in no layer"
  if [[ $f == *.h ]]; then
    name=${f##*/}
    [[ -n ${owner[$name]+x} ]] && fault "$name: in both ${owner[$name]} and $folder"
    owner[$name]=$folder
  fi
done

# One line per include: FILE:NAME.
while IFS=: read -r f inc; do
  folder=${f%/*}
  if [[ $inc == */* ]]; then
    path=$(realpath -m --relative-to=. "$folder/$inc")
    [[ $path != ../* && -f $path ]] || continue
    to=${path%/*}
  else
    to=${owner[$inc]:-}
  fi
  # Headers outside app/ (platform/include, hwi/) and the folder's own.
  [[ -z $to || $to == "$folder" || -z ${rank[$to]+x} || -z ${rank[$folder]+x} ]] && continue
  crossings=$((crossings + 1))
  if (( rank[$to] > rank[$folder] )); then
    fault "$f includes $inc from $to, a layer above $folder"
  elif (( rank[$to] == rank[$folder] )); then
    sideways[$folder>$to]=$f
    [[ -n ${sideways[$to>$folder]+x} ]] &&
      fault "$folder and $to include each other: $f includes $inc, ${sideways[$to>$folder]} includes from $folder"
  fi
done < <(grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" |
         sed 's/^\([^:]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1:\2/')

# Sources but no include between folders: the include lines were not read.
(( crossings > 0 )) || fault "no include from one folder of app/ to another found under $1"
(( faults == 0 )) || { echo "$faults layering faults"; exit 1; }
echo "app/ folders include only their own layer and those below"
