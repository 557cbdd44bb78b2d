# Benchmark peer, not program code: the same comparison in awk, to put the
# program's time in proportion. Reads the reference ".coo" file, then the
# survey, pairs by name, and writes DX DY DZ with 5 decimals and the three
# status words for every paired point.
#   awk -v tol=0.0250 -f bench/readers/join.awk ref.coo sur.coo > /dev/null
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
{ sub(/\r$/, "") }
/^\$Tipo/ { next }
FNR == NR {
    name = trim(substr($0, 1, 15))
    y0[name] = trim(substr($0, 17, 13)) + 0
    x0[name] = trim(substr($0, 30, 13)) + 0
    z0[name] = trim(substr($0, 42, 12)) + 0
    next
}
{
    name = trim(substr($0, 1, 15))
    if (!(name in x0))
        next
    dx = x0[name] - trim(substr($0, 30, 13))
    dy = y0[name] - trim(substr($0, 17, 13))
    dz = z0[name] - trim(substr($0, 42, 12))
    printf "%s %.5f %.5f %.5f %s %s %s\n", name, dx, dy, dz,
        (dx <= tol && -dx <= tol) ? "OK" : "REPROVADO",
        (dy <= tol && -dy <= tol) ? "OK" : "REPROVADO",
        (dz <= tol && -dz <= tol) ? "OK" : "REPROVADO"
}
