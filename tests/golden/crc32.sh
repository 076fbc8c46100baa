# crc32 FILE: the CRC-32 of the file (as zlib, PNG and expect-screen compute
# it), as eight lower-case hex digits. gzip keeps it in its trailer.
crc32() {
  gzip -c < "$1" | tail -c 8 | od -An -tx1 -N4 | awk '{ print $4 $3 $2 $1 }'
}
