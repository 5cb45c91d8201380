#!/usr/bin/env bash
# Regenerates the encrypted fixtures of the PDF kit's tests in
# tests/data/pdf/: pdfgen writes the base document from book.txt and qpdf
# encrypts it with the standard security handler in every revision (RC4
# with 40 and 128 bits, the revision-4 form with RC4 and with AES-128,
# AES-256 of revisions 5 and 6, with and without encrypted metadata, an
# empty user password, non-ASCII passwords, all permissions denied, and a
# linearized AES-128 file), leaving streams as pdfgen wrote them (the
# third page's content has no filter). Then one AES-128 file gets the
# Length of its crypt filter blanked out (same size, so every offset stays).
#
# encrypted.txt lists each file with its passwords, its page count and the
# R, P and file key qpdf reports, one file a line:
#   NAME R P PAGES KEY USER OWNER
# with the passwords as hexadecimal bytes ("-" for an empty one).
#
# Needs: qpdf (Debian package qpdf) and a built pdfgen, given as the first
# argument (for example build/test/tools/pdfgen/pdfgen). The tests read only
# the committed files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../tests/data/pdf"
pdfgen=${1:?usage: make_encrypted_fixtures.sh PATH-TO-PDFGEN}
command -v qpdf >/dev/null || { echo "qpdf is needed" >&2; exit 1; }
command -v xxd >/dev/null || { echo "xxd is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pdfgen" "$here/book.txt" "$work/book.pdf"

# A UTF-8 password with Latin and Chinese letters, and one with a Latin
# letter only (qpdf keys revision 4 by its PDFDocEncoding bytes, "caf\xe9").
utf8_password=$'p\xc3\xa4ssw\xc3\xb6rd-\xe5\xaf\x86\xe7\xa0\x81'
latin_password=$'caf\xc3\xa9'
deny=(--print=none --modify=none --extract=n --assemble=n --annotate=n --form=n --modify-other=n --accessibility=n)

hex() { if [ -z "$1" ]; then echo -; else printf '%s' "$1" | xxd -p | tr -d '\n'; fi; }

manifest="$out/encrypted.txt"
{
  echo "# Encrypted fixtures made by tools/pdf-fixtures/make_encrypted_fixtures.sh with qpdf:"
  echo "# NAME R P PAGES KEY USER OWNER (passwords in hexadecimal, - for empty)"
} > "$manifest"

# make NAME USER OWNER qpdf-arguments...
make() {
  local name=$1 user=$2 owner=$3
  shift 3
  qpdf --static-id --static-aes-iv --allow-weak-crypto --compress-streams=n --decode-level=none "$@" "$work/book.pdf" "$out/$name.pdf"
  local info
  info=$(qpdf --show-encryption --show-encryption-key --password="$owner" "$out/$name.pdf")
  local r p key pages
  r=$(sed -n 's/^R = //p' <<<"$info")
  p=$(sed -n 's/^P = //p' <<<"$info")
  key=$(sed -n 's/^Encryption key = //p' <<<"$info")
  pages=$(qpdf --show-npages --password="$owner" "$out/$name.pdf")
  echo "$name $r $p $pages $key $(hex "$user") $(hex "$owner")" >> "$manifest"
}

make enc_r2_rc4_40 user owner --encrypt user owner 40 --
make enc_r3_rc4_128 user owner --encrypt user owner 128 --use-aes=n --
make enc_r3_empty_user "" owner --encrypt "" owner 128 --use-aes=n --
make enc_r3_deny_all user owner --encrypt user owner 128 --use-aes=n "${deny[@]}" --
make enc_r4_rc4_128 user owner --encrypt user owner 128 --use-aes=n --force-V4 --
make enc_r4_aes_128 user owner --encrypt user owner 128 --use-aes=y --
make enc_r4_aes_128_clear_metadata user owner --encrypt user owner 128 --use-aes=y --cleartext-metadata --
make enc_r4_aes_128_linearized user owner --linearize --encrypt user owner 128 --use-aes=y --
make enc_r5_aes_256 user owner --encrypt user owner 256 --force-R5 --
make enc_r6_aes_256 user owner --encrypt user owner 256 --
make enc_r6_aes_256_clear_metadata user owner --encrypt user owner 256 --cleartext-metadata --
make enc_r6_utf8_password "$utf8_password" owner --encrypt "$utf8_password" owner 256 --
make enc_r4_latin_password "$latin_password" owner --encrypt "$latin_password" owner 128 --use-aes=y --
# The manifest lists the bytes a file is keyed by: qpdf stored "caf\xe9".
sed -i 's/^\(enc_r4_latin_password .*\) 636166c3a9 /\1 636166e9 /' "$manifest"

# The AES-128 file with its crypt filter's Length blanked: the filter must
# still be keyed by 16 bytes.
sed 's|/CFM /AESV2 /Length 16|/CFM /AESV2           |' "$out/enc_r4_aes_128.pdf" > "$out/enc_r4_aes_128_no_cf_length.pdf"
cmp -s "$out/enc_r4_aes_128.pdf" "$out/enc_r4_aes_128_no_cf_length.pdf" && { echo "no Length was blanked" >&2; exit 1; }
grep "^enc_r4_aes_128 " "$manifest" | sed 's/^enc_r4_aes_128 /enc_r4_aes_128_no_cf_length /' >> "$manifest"

# The linearized file's page objects as qpdf lists them.
qpdf --show-pages --password=owner "$out/enc_r4_aes_128_linearized.pdf" > "$out/enc_r4_aes_128_linearized.pages"
