#!/usr/bin/env bash
# Builds the game's pictures and sounds from their sources.
#
#   tools/build_assets.sh SRC_ASSETS_DIR OUT_DIR
#
#   SRC/art/NAME.svg     -> OUT/art/NAME.png      (rsvg-convert; 1 svg px = 1 png px,
#                                                  and pictures are drawn at 100 px/unit)
#   SRC/sounds/NAME.say  -> OUT/sounds/NAME.wav   (espeak-ng, then sox trims/normalises)
#   SRC/sounds/NAME.sox  -> OUT/sounds/NAME.wav   (sox only)
#   OUT/sounds/lengths.txt: "NAME SECONDS" per sound, for the headless runtime.
#
# It runs on every build, so only outputs older than their source (or than this
# script) are rebuilt. Recipes are data: they are split into words and passed to
# the tools as arguments, never through a shell. The formats are described in
# assets/sounds/README.md.
set -euo pipefail

readonly RATE=44100
# A peak above this (-1 dBFS) fails the recipe: nothing may clip on a phone speaker.
readonly MAX_PEAK=0.891
# Speech: a little higher and slower than espeak-ng's default voice.
readonly SAY_VOICE_DEFAULT="en-us+f3"
readonly SAY_PITCH_DEFAULT=62
readonly SAY_SPEED_DEFAULT=140
readonly SAY_PEAK_DEFAULT=-1.5
readonly SOX_PEAK_DEFAULT=-3

die() { echo "build_assets: $*" >&2; exit 1; }

# ---------------------------------------------------------------- one picture
build_svg() {
  local src=$1 out=$2 tmp
  tmp="$out.tmp.$$.png"
  # 96 dpi makes px the unit even if an svg slips into pt or mm.
  if ! rsvg-convert --dpi-x 96 --dpi-y 96 -f png -o "$tmp" "$src" 2>"$tmp.err"; then
    echo "build_assets: $src: rsvg-convert failed: $(head -c 400 "$tmp.err")" >&2
    rm -f "$tmp" "$tmp.err"; return 1
  fi
  rm -f "$tmp.err"
  mv -f "$tmp" "$out"
}

# ----------------------------------------------------------- sound helpers
# Runs sox, failing on any error. Warnings about clipping fail too: a clipped
# intermediate means the recipe's levels are wrong. -R: noise and dither from
# a fixed seed, so a build gives the same sounds every time (and a recipe near
# the clipping line does not pass on one build and fail on the next).
run_sox() {
  local err
  if ! err=$(sox -V2 -R "$@" 2>&1 >/dev/null); then
    echo "sox $*: $err" >&2; return 1
  fi
  if grep -qi 'clipped' <<<"$err"; then
    echo "sox $*: $err" >&2; return 1
  fi
}

# Peak of a wav as a linear amplitude (0..1).
peak_of() {
  sox "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ {mx=$3} /^Minimum amplitude/ {mn=-$3}
    END {print (mx > mn ? mx : mn)}'
}

# Checks the finished clip and moves it into place.
finish_wav() {
  local wav=$1 out=$2 name=$3 peak len
  peak=$(peak_of "$wav")
  len=$(soxi -D "$wav")
  if ! awk -v p="$peak" -v m="$MAX_PEAK" 'BEGIN {exit !(p < m)}'; then
    echo "$name: peak $peak is above -1 dBFS" >&2; return 1
  fi
  if ! awk -v l="$len" 'BEGIN {exit !(l > 0.01)}'; then
    echo "$name: clip is empty" >&2; return 1
  fi
  mv -f "$wav" "$out"
}

# Non-comment lines of a recipe, one per line (a comment line starts with #).
recipe_lines() {
  awk '{ sub(/\r$/, "") } /^[ \t]*#/ { next } /^[ \t]*$/ { next } { print }' "$1"
}

# ------------------------------------------------------- one spoken clip
# NAME.say: the first line is the words; later lines may set "voice V",
# "pitch N" (0-99), "speed N" (words/min) or "peak DB".
build_say() {
  local src=$1 out=$2 name tmp words="" voice=$SAY_VOICE_DEFAULT pitch=$SAY_PITCH_DEFAULT
  local speed=$SAY_SPEED_DEFAULT peak=$SAY_PEAK_DEFAULT line key val
  name=$(basename "$src")
  while IFS= read -r line; do
    if [[ -z $words ]]; then words=$line; continue; fi
    read -r key val <<<"$line"
    case $key in
      voice) [[ $val =~ ^[A-Za-z0-9_+-]+$ ]] || { echo "$name: bad voice '$val'" >&2; return 1; }; voice=$val ;;
      pitch) [[ $val =~ ^[0-9]+$ ]] || { echo "$name: bad pitch '$val'" >&2; return 1; }; pitch=$val ;;
      speed) [[ $val =~ ^[0-9]+$ ]] || { echo "$name: bad speed '$val'" >&2; return 1; }; speed=$val ;;
      peak) [[ $val =~ ^-[0-9.]+$ ]] || { echo "$name: bad peak '$val'" >&2; return 1; }; peak=$val ;;
      *) echo "$name: unknown setting '$key'" >&2; return 1 ;;
    esac
  done < <(recipe_lines "$src")
  [[ -n $words ]] || { echo "$name: no words to say" >&2; return 1; }
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/brickling_say.XXXXXX")
  # "--" keeps words that start with a dash from being read as options.
  if ! espeak-ng -v "$voice" -p "$pitch" -s "$speed" -w "$tmp/raw.wav" -- "$words" 2>"$tmp/err"; then
    echo "$name: espeak-ng failed: $(cat "$tmp/err")" >&2; rm -rf "$tmp"; return 1
  fi
  # Trim silence at both ends, a short fade so the cut cannot click, then level
  # (with headroom first: some voices come out loud enough to clip in the filter).
  if ! run_sox "$tmp/raw.wav" -r "$RATE" -b 16 -e signed -c 1 "$tmp/out.wav" \
      silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse \
      gain -3 highpass 80 rate "$RATE" fade q 0.005 reverse fade q 0.02 reverse pad 0.02 0.05 norm "$peak"; then
    echo "$name: sox failed" >&2; rm -rf "$tmp"; return 1
  fi
  finish_wav "$tmp/out.wav" "$out" "$name" || { rm -rf "$tmp"; return 1; }
  rm -rf "$tmp"
}

# --------------------------------------------------------- one sox clip
# NAME.sox: one verb per line (see assets/sounds/README.md):
#   track [EFFECTS]            start a new track; EFFECTS apply to it once it is complete
#   gen EFFECTS                append sox -n EFFECTS (usually synth ...) to the track
#   notes BEAT VOICE N[*k] ..  append a tune: note names (C5, F#4, Bb3) or "-" for a rest,
#                              each k beats long (default 1), BEAT seconds per beat
#   post EFFECTS               mix the tracks, then apply EFFECTS to the mix
#   loop SECONDS               fold everything past SECONDS onto the start (seamless loop)
#   peak DB                    final normalisation target (default -3)
build_sox() {
  local src=$1 out=$2 name tmp peak=$SOX_PEAK_DEFAULT verb line n=0 cur="" t
  local -a tok args tracks=() trackfx=() segs=()
  name=$(basename "$src")
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/brickling_sox.XXXXXX")
  # Intermediates are 32-bit float, so nothing is lost between steps.
  local -a fmt=(-r "$RATE" -c 1 -e floating-point -b 32)
  fail() { echo "$name: $*" >&2; rm -rf "$tmp"; return 1; }

  # Concatenates the current track's segments and applies its effects.
  close_track() {
    local i=${#tracks[@]} f
    ((${#segs[@]})) || return 0
    f="$tmp/track$i.wav"
    local -a fx=()
    [[ -n ${trackfx[i]:-} ]] && read -ra fx <<<"${trackfx[i]}"
    if ((${#segs[@]} == 1)); then
      run_sox "${segs[0]}" "${fmt[@]}" "$f" "${fx[@]}" || return 1
    else
      run_sox "${segs[@]}" "${fmt[@]}" "$f" "${fx[@]}" || return 1
    fi
    tracks+=("$f"); segs=()
  }
  # Mixes all tracks into $cur (once).
  mix_tracks() {
    [[ -n $cur ]] && return 0
    close_track || return 1
    ((${#tracks[@]})) || { echo "$name: nothing was generated" >&2; return 1; }
    cur="$tmp/mix.wav"
    if ((${#tracks[@]} == 1)); then
      cp "${tracks[0]}" "$cur"
    else
      # sox scales each input by 1/n when mixing, so the sum cannot clip.
      run_sox -m "${tracks[@]}" "${fmt[@]}" "$cur" || return 1
    fi
  }

  while IFS= read -r line; do
    read -ra tok <<<"$line"
    verb=${tok[0]}; args=("${tok[@]:1}")
    n=$((n + 1))
    for t in "${args[@]}"; do
      # Effects that write files or split output have no place in a recipe.
      case $t in noiseprof|newfile|restart) fail "line $n: '$t' is not allowed"; return 1 ;; esac
    done
    case $verb in
      track)
        [[ -z $cur ]] || { fail "line $n: track after post/loop"; return 1; }
        close_track || { fail "line $n: track failed"; return 1; }
        trackfx[${#tracks[@]}]="${args[*]}"
        ;;
      gen)
        [[ -z $cur ]] || { fail "line $n: gen after post/loop"; return 1; }
        ((${#args[@]})) || { fail "line $n: gen needs sox effects"; return 1; }
        t="$tmp/seg$n.wav"
        run_sox -r "$RATE" -c 1 -n "${fmt[@]}" "$t" "${args[@]}" || { fail "line $n: gen failed"; return 1; }
        segs+=("$t")
        ;;
      notes)
        [[ -z $cur ]] || { fail "line $n: notes after post/loop"; return 1; }
        ((${#args[@]} >= 3)) || { fail "line $n: notes BEAT VOICE NOTE..."; return 1; }
        local -a chain=()
        local words
        # awk turns note names into sox synth chains, one word per line.
        if ! words=$(awk -v beat="${args[0]}" -v voice="${args[1]}" '
          BEGIN {
            split("C D E F G A B", nm, " "); split("-9 -7 -5 -4 -2 0 2", st, " ")
            for (i = 1; i <= 7; i++) semi[nm[i]] = st[i]
            if (beat !~ /^[0-9]*\.?[0-9]+$/) { print "bad beat " beat > "/dev/stderr"; exit 1 }
            if (voice !~ /^(sine|square|triangle|sawtooth|trapezium|pluck)$/) { print "bad voice " voice > "/dev/stderr"; exit 1 }
          }
          {
            for (i = 1; i <= NF; i++) {
              tk = $i; k = 1
              if (index(tk, "*")) { k = substr(tk, index(tk, "*") + 1); tk = substr(tk, 1, index(tk, "*") - 1) }
              if (k !~ /^[0-9]*\.?[0-9]+$/) { print "bad length " $i > "/dev/stderr"; exit 1 }
              d = beat * k
              if (i > 1) print ":"
              if (tk == "-") { printf "synth\n%.4f\nsine\n100\nvol\n0\n", d; continue }
              if (tk !~ /^[A-G](#|b)?[0-9]$/) { print "bad note " $i > "/dev/stderr"; exit 1 }
              s = semi[substr(tk, 1, 1)]; rest = substr(tk, 2)
              if (substr(rest, 1, 1) == "#") { s++; rest = substr(rest, 2) }
              else if (substr(rest, 1, 1) == "b") { s--; rest = substr(rest, 2) }
              s += (rest - 4) * 12
              # A short attack and a release over most of the note keeps it gentle.
              printf "synth\n%.4f\n%s\n%%%d\nvol\n0.5\nfade\nq\n0.006\n%.4f\n%.4f\n", d, voice, s, d, d * 0.7
            }
          }' <<<"${args[*]:2}" 2>"$tmp/awk.err"); then
          fail "line $n: $(cat "$tmp/awk.err")"; return 1
        fi
        mapfile -t chain <<<"$words"
        t="$tmp/seg$n.wav"
        run_sox -r "$RATE" -c 1 -n "${fmt[@]}" "$t" "${chain[@]}" || { fail "line $n: notes failed"; return 1; }
        segs+=("$t")
        ;;
      post)
        mix_tracks || { fail "line $n: mixing failed"; return 1; }
        run_sox "$cur" "${fmt[@]}" "$tmp/post$n.wav" "${args[@]}" || { fail "line $n: post failed"; return 1; }
        cur="$tmp/post$n.wav"
        ;;
      loop)
        [[ ${args[0]:-} =~ ^[0-9]*\.?[0-9]+$ ]] || { fail "line $n: loop SECONDS"; return 1; }
        mix_tracks || { fail "line $n: mixing failed"; return 1; }
        local samples len
        samples=$(awk -v s="${args[0]}" -v r="$RATE" 'BEGIN {printf "%d", s * r + 0.5}')
        len=$(soxi -s "$cur")
        if ((len > samples)); then
          run_sox "$cur" "${fmt[@]}" "$tmp/head$n.wav" trim 0 "${samples}s" || { fail "line $n: loop failed"; return 1; }
          run_sox "$cur" "${fmt[@]}" "$tmp/tail$n.wav" trim "${samples}s" || { fail "line $n: loop failed"; return 1; }
          run_sox -m -v 1 "$tmp/head$n.wav" -v 1 "$tmp/tail$n.wav" "${fmt[@]}" "$tmp/loop$n.wav" \
            || { fail "line $n: loop failed"; return 1; }
        else
          run_sox "$cur" "${fmt[@]}" "$tmp/loop$n.wav" pad 0 "$((samples - len))s" || { fail "line $n: loop failed"; return 1; }
        fi
        cur="$tmp/loop$n.wav"
        ;;
      peak)
        [[ ${args[0]:-} =~ ^-[0-9]*\.?[0-9]+$ ]] || { fail "line $n: peak needs a negative dB value"; return 1; }
        peak=${args[0]}
        ;;
      *) fail "line $n: unknown verb '$verb'"; return 1 ;;
    esac
  done < <(recipe_lines "$src")

  mix_tracks || { fail "mixing failed"; return 1; }
  run_sox "$cur" -r "$RATE" -c 1 -e signed -b 16 "$tmp/out.wav" norm "$peak" || { fail "final level failed"; return 1; }
  finish_wav "$tmp/out.wav" "$out" "$name" || { rm -rf "$tmp"; return 1; }
  rm -rf "$tmp"
}

# ------------------------------------------------------------ one job
# Called by xargs for each out-of-date output: KIND SRC OUT.
if [[ ${1:-} == --job ]]; then
  kind=$2 src=$3 out=$4
  case $kind in
    svg) build_svg "$src" "$out" ;;
    say) build_say "$src" "$out" ;;
    sox) build_sox "$src" "$out" ;;
    *) die "unknown job kind $kind" ;;
  esac || { echo "build_assets: FAILED $src" >&2; rm -f "$out"; exit 1; }
  exit 0
fi

# ------------------------------------------------------------ main
[[ $# -eq 2 ]] || { echo "usage: $0 SRC_ASSETS_DIR OUT_DIR" >&2; exit 2; }
src_dir=${1%/} out_dir=${2%/}
[[ -d $src_dir ]] || die "no such source directory: $src_dir"

for tool in rsvg-convert espeak-ng sox soxi awk xargs; do
  command -v "$tool" >/dev/null 2>&1 || die "required tool '$tool' is not installed (apt-get install librsvg2-bin espeak-ng sox libsox-fmt-all)"
done

mkdir -p "$out_dir/art" "$out_dir/sounds"
self=$(readlink -f "${BASH_SOURCE[0]}")

# A job is out of date when its output is missing or older than its source or this script.
jobs_file=$(mktemp "${TMPDIR:-/tmp}/brickling_jobs.XXXXXX")
trap 'rm -f "$jobs_file"' EXIT
stale() { [[ ! -e $2 || $1 -nt $2 || $self -nt $2 ]]; }

shopt -s nullglob
declare -A sound_src=()
for f in "$src_dir"/art/*.svg; do
  name=$(basename "$f" .svg)
  [[ $name =~ ^[a-z0-9_]+$ ]] || die "$f: picture names are lower case letters, digits and _"
  out="$out_dir/art/$name.png"
  stale "$f" "$out" && printf '%s\0%s\0%s\0' svg "$f" "$out" >>"$jobs_file"
done
for f in "$src_dir"/sounds/*.say "$src_dir"/sounds/*.sox; do
  ext=${f##*.} name=$(basename "$f" ".$ext")
  [[ $name =~ ^[a-z0-9_]+$ ]] || die "$f: sound names are lower case letters, digits and _"
  [[ -z ${sound_src[$name]:-} ]] || die "two recipes for sound '$name': ${sound_src[$name]} and $f"
  sound_src[$name]=$f
  out="$out_dir/sounds/$name.wav"
  stale "$f" "$out" && printf '%s\0%s\0%s\0' "$ext" "$f" "$out" >>"$jobs_file"
done

# Praise in other languages: assets/sounds/lang/CODE.say is a table ("voice V",
# then NAME<tab>WORDS lines) that must cover every English praise and help sound. Each
# line becomes a one-clip recipe, built like any .say into sounds/lang/CODE/.
declare -A lang_names=()
for table in "$src_dir"/sounds/lang/*.say; do
  code=$(basename "$table" .say)
  [[ $code =~ ^[a-z]{2}$ ]] || die "$table: language tables are named by a two-letter code"
  recipes="$out_dir/.recipes/$code"
  mkdir -p "$recipes" "$out_dir/sounds/lang/$code"
  voice="" names=" "
  while IFS=$'\t' read -r key words; do
    [[ -z $key || $key == \#* ]] && continue
    if [[ $key == voice ]]; then
      [[ $words =~ ^[A-Za-z0-9_+-]+$ ]] || die "$table: bad voice '$words'"
      voice=$words; continue
    fi
    [[ $key =~ ^(praise|help)_[a-z0-9_]+$ && -n ${sound_src[$key]:-} ]] || die "$table: '$key' is not a praise or help sound"
    [[ -n $words && -n $voice ]] || die "$table: '$key' needs words, after a voice line"
    recipe="$recipes/$key.say"
    if [[ ! -e $recipe || $table -nt $recipe ]]; then printf '%s\nvoice %s\n' "$words" "$voice" >"$recipe"; fi
    names+="$key "
    out="$out_dir/sounds/lang/$code/$key.wav"
    stale "$recipe" "$out" && printf '%s\0%s\0%s\0' say "$recipe" "$out" >>"$jobs_file"
  done <"$table"
  for name in "${!sound_src[@]}"; do
    [[ ($name == praise_* || $name == help_*) && $names != *" $name "* ]] && die "$table: no line for $name"
  done
  lang_names[$code]=$names
done

# Outputs whose source is gone would linger in the game; remove them.
for f in "$out_dir"/art/*.png; do
  [[ -e "$src_dir/art/$(basename "$f" .png).svg" ]] || rm -f "$f"
done
for f in "$out_dir"/sounds/*.wav; do
  [[ -n ${sound_src[$(basename "$f" .wav)]:-} ]] || rm -f "$f"
done

procs=$(nproc 2>/dev/null || echo 2)
((procs > 6)) && procs=6
if [[ -s $jobs_file ]]; then
  count=$(tr -cd '\0' <"$jobs_file" | wc -c)
  echo "build_assets: building $((count / 3)) asset(s)"
  if ! xargs -0 -n 3 -P "$procs" bash "$self" --job <"$jobs_file"; then
    die "some assets failed to build (see messages above)"
  fi
fi

# lengths.txt: rewritten only when it changes, so its time stamp means something.
lengths="$out_dir/sounds/lengths.txt"
new_lengths="$lengths.tmp.$$"
: >"$new_lengths"
for name in $(printf '%s\n' "${!sound_src[@]}" | LC_ALL=C sort); do
  secs=$(soxi -D "$out_dir/sounds/$name.wav") || die "cannot read length of $name.wav"
  printf '%s %.3f\n' "$name" "$secs" >>"$new_lengths"
done
if [[ -e $lengths ]] && cmp -s "$lengths" "$new_lengths"; then
  rm -f "$new_lengths"
else
  mv -f "$new_lengths" "$lengths"
fi
# Each language's lengths, for the headless runtime's model of its voices.
for code in "${!lang_names[@]}"; do
  : >"$out_dir/sounds/lang/$code/lengths.txt.tmp"
  for name in ${lang_names[$code]}; do
    secs=$(soxi -D "$out_dir/sounds/lang/$code/$name.wav") || die "cannot read length of lang/$code/$name.wav"
    printf '%s %.3f\n' "$name" "$secs" >>"$out_dir/sounds/lang/$code/lengths.txt.tmp"
  done
  mv -f "$out_dir/sounds/lang/$code/lengths.txt.tmp" "$out_dir/sounds/lang/$code/lengths.txt"
done
