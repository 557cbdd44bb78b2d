#!/usr/bin/env python3
"""Writes the sample coordinate files of examples/suite (code page 1252, CR LF).

A small bridge-monitoring job: twelve pillars measured twice. The survey moves
most points by a few millimetres, one beyond the 25 mm tolerance; P07 is
missing from the survey and an extra point appears in it.
"""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'examples', 'suite')

REF = [(f"P{i:02d}", 7400100.000 + i * 12.5, 350200.000 + i * 3.75, 801.250 + i * 0.1,
        "Pilar ponte" if i % 3 else "Encontro") for i in range(1, 13)]
MOVE = {1: (0.002, -0.001, 0.003), 2: (-0.004, 0.003, -0.002), 3: (0.010, 0.012, -0.008),
        4: (0.031, -0.006, 0.004), 5: (-0.001, 0.000, -0.027), 6: (0.005, 0.005, 0.005),
        8: (-0.012, -0.019, 0.002), 9: (0.000, 0.000, 0.000), 10: (0.008, -0.026, 0.011),
        11: (-0.003, 0.002, -0.001), 12: (0.015, 0.009, -0.020)}


def survey():
    pts = []
    for i, (n, y, x, z, d) in enumerate(REF, start=1):
        if i not in MOVE:
            continue
        dx, dy, dz = MOVE[i]
        pts.append((n, y - dy, x - dx, z - dz, "Leitura 2"))
    pts.append(("P99", 7400300.000, 350260.000, 802.000, "Novo marco"))
    return pts


def put(line, start, width, text, right=True):
    text = text[:width]
    text = text.rjust(width) if right else text.ljust(width)
    line = line.ljust(start - 1 + width)
    return line[:start - 1] + text + line[start - 1 + width:]


def coo(points):
    out = []
    for n, y, x, z, d in points:
        l = put('', 1, 15, n, right=False)
        l = put(l, 17, 13, f"{y:.3f}")
        l = put(l, 30, 12, f"{x:.3f}")       # character 42 stays blank: Z shares it
        l = put(l, 43, 11, f"{z:.3f}")
        l = put(l, 54, 15, d, right=False)
        out.append(l.rstrip())
    return out


def pol(points):
    out = ["POLIGONAL PRINCIPAL - PONTE DO RIBEIRÃO", "Obra: Monitoramento de pilares",
           "Equipamento: estação total", "", "Ponto           Ré              Dist.      Y            X           Z           Descrição",
           "-" * 95, ""]
    for n, y, x, z, d in points:
        l = put('', 1, 15, n, right=False)
        l = put(l, 17, 12, "EST-1", right=False)
        l = put(l, 30, 12, "125.432")
        l = put(l, 44, 13, f"{y:.3f}")
        l = put(l, 57, 12, f"{x:.3f}")       # character 69 blank: the survey X reads it
        l = put(l, 70, 11, f"{z:.3f}")
        l = put(l, 81, 15, d, right=False)
        out.append(l.rstrip())
    return out


def irr(points):
    out = ["$Tipo Irradiação"]
    for n, y, x, z, d in points:
        l = put('', 1, 15, "EST-1", right=False)
        l = put(l, 17, 15, n, right=False)
        l = put(l, 33, 15, d, right=False)
        l = put(l, 49, 17, "87.1234 12.345")
        l = put(l, 67, 13, f"{y:.3f}")
        l = put(l, 80, 12, f"{x:.3f}")       # character 92 blank: the survey Z reads it
        l = put(l, 93, 11, f"{z:.3f}")       # character 104 blank: only the reference Z reads it
        out.append(l.rstrip())
    return out


def write(name, lines):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(''.join(l + '\r\n' for l in lines).encode('cp1252'))


write('ponte-referencia.coo', coo(REF))
write('ponte-levantamento.coo', coo(survey()))
write('ponte-referencia.pol', pol(REF))
write('ponte-levantamento.pol', pol(survey()))
write('ponte-referencia.irr', irr(REF))
write('ponte-levantamento.irr', irr(survey()))
