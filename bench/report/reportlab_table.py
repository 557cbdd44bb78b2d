#!/usr/bin/env python3
"""Benchmark peer, not program code: the deformation spreadsheet of
bench_report drawn with reportlab's canvas, with the same records, page
layout, fonts (Liberation, subset by reportlab) and colours, so that
bench_report can set the report engine's time and file size against it.

    reportlab_table.py --records 10000 --out table.pdf [--repeat 3]

Prints "seconds <best wall time of the drawing and writing>" and
"pages <count>"; font registration counts as part of the work, as the
engine's own font loading does.
"""

import argparse
import math
import time

from reportlab.lib.colors import Color
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONT_DIR = "/usr/share/fonts/truetype/liberation/"
PAGE_W, PAGE_H = 297.0, 210.0
MARGIN = 6.35
HEADER, DETAIL, FOOTER = 60.325, 3.969, 17.463
BOUNDARIES = [12.7, 29.104, 45.508, 61.648, 78.052, 93.927, 110.067, 126.207, 142.611,
              159.279, 175.684, 191.823, 208.227, 224.632, 241.036, 257.705, 273.58]
CAPTIONS = ["PONTO", "X", "Y", "Z", "DESCRIÇÃO", "X", "Y", "Z", "DESCRIÇÃO",
            "DX", "DY", "DZ", "SITUAÇÃO X", "SITUAÇÃO Y", "SITUAÇÃO Z", "PONTO"]
BLACK = Color(0, 0, 0)
TEAL = Color(0, 128 / 255, 128 / 255)
BLUE = Color(0, 0, 1)
GREEN = Color(0, 128 / 255, 0)
RED = Color(1, 0, 0)


def rows(records):
    """The records of tests/report_common/SampleReport.h, as printed."""
    out = []
    for r in range(records):
        x0, y0, z0 = 7450000.0 + r * 1.25, 650000.0 + r * 0.5, 812.345 + r * 0.001
        dx, dy, dz = (r % 7) * 0.0041, -(r % 5) * 0.0033, (r % 3) * 0.012
        # The table holds texts of 3 and 5 decimals; the report reads them back.
        values = [float(f"{v:.3f}") for v in (x0, y0, z0, x0 - dx, y0 - dy, z0 - dz)]
        diffs = [float(f"{v:.5f}") for v in (dx, dy, dz)]
        status = ["OK" if dx <= 0.025 else "REPROVADO", "OK" if -dy <= 0.025 else "REPROVADO",
                  "OK" if dz <= 0.025 else "REPROVADO"]
        name = f"P{r + 1}"
        out.append([name] + values[:3] + ["MARCO"] + values[3:] + ["PINO"] + diffs + status + [name])
    return out


def number(v, blank_when_zero):
    if blank_when_zero and v == 0.0:
        return ""
    return f"{v:,.3f}" if v >= 0 else f"-{-v:,.3f}"


class Page:
    """Millimetres from the paper's top-left corner, as the engine places."""

    def __init__(self, c):
        self.c = c

    def text(self, x, y, w, s, font, size, colour=BLACK, align="left"):
        if not s:
            return
        c = self.c
        c.setFillColor(colour)
        c.setFont(font, size)
        ascent = pdfmetrics.getAscent(font, size)
        baseline = PAGE_H * mm - y * mm - ascent
        if align == "center":
            c.drawCentredString((x + w / 2) * mm, baseline, s)
        elif align == "right":
            c.drawRightString((x + w) * mm, baseline, s)
        else:
            c.drawString(x * mm, baseline, s)

    def line(self, x1, y1, x2, y2, weight_pt):
        c = self.c
        c.setLineWidth(weight_pt)
        c.line(x1 * mm, PAGE_H * mm - y1 * mm, x2 * mm, PAGE_H * mm - y2 * mm)

    def rule(self, y, weight_pt=0.75):
        w = weight_pt * 25.4 / 72
        self.line(MARGIN + 12.7, y + w / 2, MARGIN + 273.58, y + w / 2, weight_pt)
        self.line(MARGIN + 12.7, y + w * 2.5, MARGIN + 273.58, y + w * 2.5, weight_pt)

    def box(self, x, y, w, h, weight_pt):
        c = self.c
        c.setLineWidth(weight_pt)
        c.rect(x * mm, PAGE_H * mm - (y + h) * mm, w * mm, h * mm, stroke=1, fill=0)


def draw(records, out):
    pdfmetrics.registerFont(TTFont("Sans", FONT_DIR + "LiberationSans-Regular.ttf"))
    pdfmetrics.registerFont(TTFont("SansBold", FONT_DIR + "LiberationSans-Bold.ttf"))
    pdfmetrics.registerFont(TTFont("Narrow", FONT_DIR + "LiberationSansNarrow-Regular.ttf"))
    data = rows(records)
    usable = PAGE_H - 2 * MARGIN - HEADER - FOOTER
    per_page = max(1, int(usable / DETAIL + 1e-6))
    pages = max(1, math.ceil(len(data) / per_page))
    c = canvas.Canvas(out, pagesize=(PAGE_W * mm, PAGE_H * mm))
    c.setTitle("Relatório de Nivelamento")
    c.setCreator("Sistema Tarvelo")
    L = MARGIN
    for p in range(pages):
        page = Page(c)
        t = MARGIN
        page.rule(t + 1)
        page.text(L + 12.7, t + 3, 80, "Topografia Exemplo Ltda.", "Sans", 10)
        page.text(L + 120, t + 3, 10, "Data:", "Sans", 10)
        page.text(L + 131, t + 3, 22, "09/03/2024", "Sans", 10)
        page.text(L + 160, t + 3, 10, "Hora:", "Sans", 10)
        page.text(L + 171, t + 3, 20, "14:05:07", "Sans", 10)
        page.text(L + 230, t + 3, 43.58, f"Página {p + 1} de {pages}", "Sans", 10, align="right")
        page.rule(t + 9)
        page.text(L + 12.7, t + 11, 260.88, "PLANILHA DE DEFORMAÇÃO", "SansBold", 11, align="center")
        for i, (caption, value) in enumerate(zip(["Cliente:", "Obra:", "Trecho:", "Arquivo:"],
                                                 ["Prefeitura", "Ponte do Rio Claro", "Km 12", ""])):
            page.text(L + 12.7, t + 17 + i * 3.6, 20, caption, "Sans", 8)
            page.text(L + 33, t + 17 + i * 3.6, 120, value, "Sans", 8)
        page.rule(t + 32)
        for i, axis in enumerate("XYZ"):
            page.text(L + 215, t + 34 + i * 3.6, 22, f"Tolerância {axis}:", "Sans", 8)
            page.text(L + 238, t + 34 + i * 3.6, 20, "0.025", "Sans", 8, align="right")
            page.text(L + 259, t + 34 + i * 3.6, 5, "m", "Sans", 8)
        page.rule(t + 46)
        for col, caption in enumerate(CAPTIONS):
            x = BOUNDARIES[col]
            page.text(L + x, t + 55.5, BOUNDARIES[col + 1] - x, caption, "Narrow", 8, align="center")
        page.box(L + 12.7, t + 55, 260.88, 5.325, 0.5)
        y = t + HEADER
        for row in data[p * per_page:(p + 1) * per_page]:
            page.box(L + 12.7, y, 260.88, 4.498, 0.5)
            for col in range(1, 16):
                x = L + BOUNDARIES[col] + 0.5 * 25.4 / 72 / 2
                page.line(x, y, x, y + 4.498, 0.5)
            for col in range(16):
                v = row[col]
                if col in (1, 2, 3, 5, 6, 7, 9, 10, 11):
                    v = number(v, col <= 2)
                colour = BLACK
                if 5 <= col <= 8:
                    colour = TEAL
                elif 9 <= col <= 11:
                    colour = BLUE
                elif 12 <= col <= 14:
                    colour = GREEN if v == "OK" else RED
                x = BOUNDARIES[col]
                page.text(L + x, y + 0.2, BOUNDARIES[col + 1] - x, v, "Narrow", 8, colour, "center")
            y += DETAIL
        f = PAGE_H - MARGIN - FOOTER
        page.rule(f + 0.265)
        page.rule(f + 6.879)
        page.text(L + 12.7, f + 1.5, 120, "Topografia Exemplo Ltda.", "Sans", 10)
        page.text(L + 173.58, f + 1.5, 100, "SISTEMA TARVELO", "Sans", 10, align="right")
        c.showPage()
    c.save()
    return pages


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--records", type=int, default=10000)
    parser.add_argument("--out", required=True)
    parser.add_argument("--repeat", type=int, default=1)
    args = parser.parse_args()
    best = None
    pages = 0
    for _ in range(max(1, args.repeat)):
        start = time.perf_counter()
        pages = draw(args.records, args.out)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"seconds {best:.4f}")
    print(f"pages {pages}")


if __name__ == "__main__":
    main()
