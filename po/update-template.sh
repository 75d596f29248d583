#!/usr/bin/env bash
# Extracts every translatable text of the program into po/pictova.pot and
# merges the template into each translation po/<lang>.po.
# Usage: po/update-template.sh [--check]
#   --check  changes nothing; fails when the template misses a text of the
#            sources or holds one they no longer have.
# Texts are marked with _("..."), wxTRANSLATE("...") (menu tables and other
# texts translated later) or passed to wxGetTranslation as literals.
set -euo pipefail
po=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$po")
check=0
[ "${1:-}" = "--check" ] && check=1

extract() {
  (cd "$root" && find app engine frame browse view tasks webalbum print resources \
      \( -name '*.cpp' -o -name '*.h' \) -print 2>/dev/null | LC_ALL=C sort) |
    (cd "$root" && xgettext --files-from=- --directory="$root" --output="$1" \
      --language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS: --add-location=file \
      --sort-by-file --package-name=Pictova --package-version=1.7 \
      --msgid-bugs-address="team@pictova.org" \
      --keyword=_ --keyword=wxTRANSLATE --keyword=wxGetTranslation:1 \
      --keyword=wxPLURAL:1,2 --keyword=wxGETTEXT_IN_CONTEXT:1c,2 \
      --keyword=wxTRANSLATE_IN_CONTEXT:1c,2 --keyword=wxGETTEXT_IN_CONTEXT_PLURAL:1c,2,3)
  # The creation date would make every run a change; the sources are UTF-8.
  sed -i -e '/^"POT-Creation-Date:/d' -e 's/charset=CHARSET/charset=UTF-8/' "$1"
}

# The msgids of a catalogue (with their continuation lines), for comparison.
msgids() {
  msgcat --no-wrap --no-location --sort-output "$1" |
    awk '/^msg(id|ctxt|id_plural) /{keep=1} /^msgstr/{keep=0} keep && !/^#/'
}

if [ "$check" = 1 ]; then
  fresh=$(mktemp)
  trap 'rm -f "$fresh"' EXIT
  extract "$fresh"
  if ! diff <(msgids "$po/pictova.pot") <(msgids "$fresh"); then
    echo "po/pictova.pot is out of date: run po/update-template.sh" >&2
    exit 1
  fi
  exit 0
fi

extract "$po/pictova.pot"
for translation in "$po"/*.po; do
  [ -e "$translation" ] || continue
  msgmerge --quiet --update --backup=none --no-fuzzy-matching --add-location=file --sort-by-file \
    "$translation" "$po/pictova.pot"
  # Report what a translator still has to do.
  msgfmt --check --statistics -o /dev/null "$translation"
done
