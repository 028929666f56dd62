#!/usr/bin/env python3
"""Writes the tax-form workbook sources of their own (resources/taxforms/*.vts, all but the shared U.S. return
ifta.vts) in the project's ".vts" text format.

Run it from anywhere after changing a form here and commit its output with it:
    python3 tools/taxforms/make_tax_forms.py
The forms take the lines of the public returns and their order (docs/tax.md lists them); Oregon's rate tables come
from tools/taxrows/data/or_wmt.json.
"""

import json
import os
import pathlib
from decimal import Decimal

HERE = pathlib.Path(__file__).resolve().parent
FORMS = HERE.parent.parent / "resources" / "taxforms"
DATA = HERE.parent / "taxrows" / "data"


def load_data(name):
    with open(DATA / name, encoding="utf-8") as f:
        return json.load(f)


def sign_lines(b, sign, preparer):
    """The signature and date on row `sign`, the preparer's name and phone on row `preparer`, the title below."""
    b.t(f"A{sign}", 3, "Signature"); b.s(f"C{sign}", 4); b.s(f"D{sign}", 4)
    b.t(f"F{sign}", 3, "Date"); b.s(f"G{sign}", 6); b.name("CurrentDate", f"G{sign}")
    b.t(f"A{preparer}", 3, "Preparer"); b.s(f"C{preparer}", 4); b.name("PreparerName", f"C{preparer}")
    b.t(f"A{preparer + 1}", 3, "Title"); b.s(f"C{preparer + 1}", 4); b.name("PreparerTitle", f"C{preparer + 1}")
    b.t(f"F{preparer}", 3, "Phone"); b.s(f"G{preparer}", 4); b.name("PreparerPhone", f"G{preparer}")


def write(name, text):
    # Whole or not at all: the form is written beside its old self and renamed over it.
    target = FORMS / name
    temp = target.with_name(target.name + ".new")
    temp.write_text(text, encoding="utf-8")
    os.replace(temp, target)


STYLES = '''defaultstyle font "Arial" 180
style 1 font "Arial" 280 bold color #000000
style 2 font "Arial" 200 bold color #000000
style 3 font "Arial" 160 color #000000
style 4 numfmt "@" font "Arial" 180 border bottom 1 #000000
style 5 numfmt "0" halign 2 font "Arial" 180 border bottom 1 #000000
style 6 numfmt "mm/dd/yyyy" halign 2 font "Arial" 180 border bottom 1 #000000
style 7 halign 3 valign 2 wrap font "Arial" 150 bold color #000000 pattern 1 #E7E6E6 #FFFFFF border bottom 1 #000000 border top 1 #000000
style 8 halign 3 font "Arial" 180 border bottom 1 #BFBFBF
style 9 numfmt "#,##0;(#,##0)" halign 4 font "Arial" 180 border bottom 1 #BFBFBF
style 10 numfmt "0.0000" halign 4 font "Arial" 180 border bottom 1 #BFBFBF
style 11 numfmt "#,##0.00;(#,##0.00)" halign 4 font "Arial" 180 border bottom 1 #BFBFBF
style 12 numfmt "0.00" halign 4 font "Arial" 180 border bottom 1 #BFBFBF
style 13 numfmt "#,##0;(#,##0)" halign 4 font "Arial" 180 bold border top 2 #000000
style 14 numfmt "#,##0.00;(#,##0.00)" halign 4 font "Arial" 180 bold border top 2 #000000
style 15 numfmt "0" halign 4 font "Arial" 180 pattern 1 #FFF2CC #FFFFFF border bottom 1 #000000 unlocked
style 16 numfmt "0.000000" halign 4 font "Arial" 180 pattern 1 #FFF2CC #FFFFFF border bottom 1 #000000 unlocked
style 17 halign 3 font "Arial" 140 color #404040
style 18 halign 4 font "Arial" 180 bold
style 19 numfmt "#,##0.00;(#,##0.00)" halign 4 font "Arial" 200 bold border bottom 1 #000000
style 20 font "Arial" 180 border bottom 1 #000000 unlocked
style 21 numfmt "#,##0.00;(#,##0.00)" halign 4 font "Arial" 180 pattern 1 #FFF2CC #FFFFFF border bottom 1 #000000 unlocked
style 22 numfmt "#,##0;(#,##0)" halign 4 font "Arial" 180 pattern 1 #FFF2CC #FFFFFF border bottom 1 #000000 unlocked
style 23 numfmt "0.0000" halign 4 font "Arial" 180 border bottom 1 #BFBFBF
style 24 halign 1 font "Arial" 180 border bottom 1 #BFBFBF
style 25 numfmt "#,##0;(#,##0)" halign 4 font "Arial" 180 color #808080
style 26 numfmt "0.0000" halign 4 font "Arial" 180 color #808080
style 27 font "Arial" 160 bold color #404040 border bottom 1 #000000
style 28 numfmt "0.00000" halign 4 font "Arial" 180 border bottom 1 #BFBFBF'''

def q(t):
    """A quoted text of the workbook format."""
    return '"' + t.replace('\\', '\\\\').replace('"', '\\"') + '"'

# Interest: the months late and their monthly factor, computed from the due date and the filing date
# ("CurrentDate"). Both cells stay unlocked, so a return filed on another day can be typed over.
FACTOR_COLS = ("AA", "AB")  # hidden columns of the factor table, rows 1 and down (above every schedule)
FACTOR_LABEL = "Monthly interest factor (each month at its year's)"


def late_start(due, last):
    """The day the months late count from: the due date, or the last day of the month after the quarter (which
    ends on `last`) when the due date was moved off a weekend or holiday up to a week after it."""
    statutory = f"DATE(YEAR({last}),MONTH({last})+2,0)"
    return f"IF(ISNUMBER({last}),IF(AND({due}>={statutory},{due}-{statutory}<=7),{statutory},{due}),{due})"


def months_late_formula(due, filed, last):
    """Each month or part of a month after the due date: none when filed by the due date; a due date on the
    last day of its month counts the calendar months from the next one, any other day month by month from it.
    A due date moved off a weekend or holiday (up to a week after the last day of the month after the quarter,
    which ends on `last`) makes a return filed by it on time, but a late one counts its months from that last
    day, as if nothing had moved: due Saturday January 31 and moved to Monday February 2, a return filed on
    March 1 is two months late."""
    start = late_start(due, last)
    return (f"IF(AND(ISNUMBER({due}),ISNUMBER({filed})),IF({filed}<={due},0,"
            f"(YEAR({filed})-YEAR({start}))*12+MONTH({filed})-MONTH({start})"
            f"+IF(AND(DAY({filed})>DAY({start}),DAY({start}+1)<>1),1,0)),0)")


def factor_table(b):
    """The monthly factors of a U.S. base by calendar year, in hidden columns; answers the table's range."""
    factors = {int(y): f for y, f in load_data("ifta_interest.json")["monthly_factor_by_calendar_year"].items()
               if y.isdigit()}
    y, f = FACTOR_COLS
    for i, year in enumerate(sorted(factors), 1):
        b.n(f"{y}{i}", 3, year)
        b.n(f"{f}{i}", 3, factors[year])
    b.hidden_cols += [27, 28]
    b.factor_rows = len(factors)
    return f"${y}$1:${f}${len(factors)}"


def factor_formula(b, due, last, months, table):
    """The monthly factor the months late are charged at: each month or part of a month at the factor of the
    calendar year it falls in, so the cell holds their average (months x factor is their sum). Beside the table,
    hidden: the first month late (AE1, counted in months from year 0: the month of the day after the day the
    months count from), and per year of the table its months late (AC) and those months' factors (AD). A month
    in a year the table lacks makes the factor 0, to be typed; on time it is that of the year the return would
    start to be late."""
    y, f = FACTOR_COLS
    first_month_late(b, due, last)
    late = f"AND(ISNUMBER({months}),{months}>0)"
    for i in range(1, b.factor_rows + 1):
        b.f(f"AC{i}", 3, f"IF(AND({late},$AE$1>0),MAX(0,MIN($AE$1+{months}-1,${y}{i}*12+11)-MAX($AE$1,${y}{i}*12)+1),0)")
        b.f(f"AD{i}", 3, f"${f}{i}*AC{i}")
    b.hidden_cols += [29, 30, 31]
    n = b.factor_rows
    return (f"IF(ISNUMBER({due}),IF({late},IF(SUM($AC$1:$AC${n})={months},SUM($AD$1:$AD${n})/{months},0),"
            f"IFERROR(VLOOKUP(INT($AE$1/12),{table},2,FALSE),0)),0)")


def first_month_late(b, due, last):
    """Hidden AE1: the first month late, counted in months from year 0 (the month of the day after the day the
    months count from); 0 without a due date."""
    start = late_start(due, last)
    b.f("AE1", 3, f"IF(ISNUMBER({due}),YEAR({start}+1)*12+MONTH({start}+1)-1,0)")


def factor_label(b, ref, style, label, factor, months, table=None):
    """The label of the interest factor, which says so while the return is late and its factor is 0 because the
    program holds no factor for a month's year: hidden AF1 ("InterestFactorMissingYear") is the first such year
    (0 when none is missing or a factor was typed), and the label names it. With the factor table of a U.S. base,
    the year of the first month late when the table lacks it, else the year after the table's last; a Canadian
    base's factor is always typed, so the year of the first month late. Needs AE1 (first_month_late)."""
    late = f"AND(ISNUMBER({months}),{months}>0)"
    year = "INT($AE$1/12)"
    if table:
        y = FACTOR_COLS[0]
        year = f"IF(ISERROR(VLOOKUP({year},{table},1,FALSE)),{year},MAX(${y}$1:${y}${b.factor_rows})+1)"
    b.f("AF1", 3, f"IF(AND({late},$AE$1>0,{factor}=0),{year},0)")
    b.name("InterestFactorMissingYear", "AF1")
    b.hidden_cols.append(32)
    b.f(ref, style, f'IF($AF$1>0,CONCATENATE("Monthly interest factor: none for ",$AF$1," in the program; type it"),{q(label)})')


class Book:
    """One sheet of a workbook source: cells by reference, defined names, column widths (in 1/256 character, scaled),
    row heights, hidden rows and columns."""
    def __init__(self, sheet, rows, cols, widths, landscape=0):
        self.sheet, self.rows, self.cols, self.widths, self.landscape = sheet, rows, cols, widths, landscape
        self.cells = {}
        self.names = []
        self.heights = {}
        self.hidden_rows = []
        self.hidden_cols = []
    def ref(self, col, row):
        return f"{col}{row}"
    def t(self, ref, style, text):
        self.cells[ref] = f"cell {ref} s{style} t {q(text)}"
    def n(self, ref, style, value):
        self.cells[ref] = f"cell {ref} s{style} n {value}"
    def f(self, ref, style, formula):
        self.cells[ref] = f"cell {ref} s{style} f {q(formula)}"
    def s(self, ref, style):
        self.cells[ref] = f"cell {ref} s{style}"
    def name(self, name, ref):
        def cell(r):
            col = ''.join(c for c in r if c.isalpha()); row = ''.join(c for c in r if c.isdigit())
            return f"${col}${row}"
        self.names.append(f'name {q(name)} "{self.sheet}!' + ":".join(cell(r) for r in ref.split(":")) + '"')
    def identity(self, left, right):
        """The return's heading block: (row, label, name) of the carrier in columns A and C:E, and (row, label, name,
        style) of the period and numbers in columns F and G."""
        for row, label, name in left:
            if label: self.t(f"A{row}", 3, label)
            for c in "CDE": self.s(f"{c}{row}", 4)
            self.name(name, f"C{row}")
        for row, label, name, st in right:
            self.t(f"F{row}", 3, label); self.s(f"G{row}", st); self.name(name, f"G{row}")
    def text(self):
        def key(item):
            ref = item[0]
            col = ''.join(c for c in ref if c.isalpha()); row = int(''.join(c for c in ref if c.isdigit()))
            colno = 0
            for c in col: colno = colno * 26 + ord(c) - 64
            return (row, colno)
        lastcol = chr(64 + self.cols)
        out = ["dervane-workbook 1", STYLES, f'sheet "{self.sheet}"', f"size {self.rows} {self.cols}"]
        for i, w in enumerate(self.widths, 1):
            out.append(f"colwidth {i} {int(w * 1.8)}")
        for r, h in sorted(self.heights.items()):
            out.append(f"rowheight {r} {h}")
        for r in self.hidden_rows:
            out.append(f"hiddenrow {r}")
        for c in self.hidden_cols:
            out.append(f"hiddencol {c}")
        out += ["protect", "view rowheading 0 colheading 0 gridlines 0 zeros 1 back #FFFFFF",
                f'print area "$A$1:${lastcol}${self.rows}" landscape {self.landscape} fit 1 1 1', "select A1", "active A1"]
        out += [c for _, c in sorted(self.cells.items(), key=key)]
        out += self.names
        return "\n".join(out) + "\n"


def kentucky_weight_distance():
    """Kentucky's weight-distance return (KYU)."""
    b = Book("Return", 34, 8, [600, 4200, 1700, 1700, 1400, 1900, 1900, 1700])
    b.t("A1", 1, "Kentucky Weight Distance Tax Return (KYU)")
    b.t("A2", 3, "Quarterly return of the tax on vehicles of 60,000 lb or more combined licensed weight")
    b.identity([(4, "KYU number", "AccountNumber"), (5, "Name", "CompanyName"), (6, "Address", "Address1"),
                (7, "", "Address2"), (8, "", "CityStateZip")],
               [(4, "Tax period", "TaxPeriod", 4), (5, "Quarter begins", "FirstDayOfPeriod", 6),
                (6, "Quarter ends", "LastDayOfPeriod", 6), (7, "Due date", "DueDate", 6), (8, "FEIN", "FEINNumber", 4)])
    b.s("H4", 5); b.name("TaxYear", "H4")
    b.t("A10", 2, "Vehicles subject to the tax")
    b.t("B11", 3, "Combined licensed weight of at least (lb)")
    b.n("G11", 9, 60000); b.name("Overweight", "G11")
    b.t("A13", 2, "Computation of tax")
    b.t("F13", 7, "Fuel types"); b.t("G13", 7, "Amount")
    lines = [
        (14, "1", "Total miles, every jurisdiction, of the vehicles subject to the tax", "OWFleetDist1", "D,G,GH,NG,P", 9),
        (15, "2", "Taxable gallons bought by those vehicles", "OWFleetFuel1", "D,G,GH,NG,P", 9),
        (16, "3", "Gallons bought in Kentucky", "StateNetFuel1", "D,G,GH,NG,P", 9),
        (17, "4", "Kentucky taxable miles", "OWStateDist1", "D,G,GH,NG,P", 9),
        (18, "5", "Rate per mile", "OWTaxRate1", "D", 23),
    ]
    for row, no, label, name, fuels, st in lines:
        b.t(f"A{row}", 3, no); b.t(f"B{row}", 3, label); b.t(f"F{row}", 17, fuels)
        b.t(f"G{row}", st, fuels); b.name(name, f"G{row}")
    b.t("A19", 3, "6"); b.t("B19", 2, "Tax due (line 4 x line 5)")
    b.f("G19", 19, "ROUND(G17*G18,2)"); b.name("WeightDistanceTax", "G19")
    b.t("A20", 3, "7"); b.t("B20", 3, "Penalty")
    b.n("G20", 21, 0); b.name("PenaltyDue", "G20")
    b.t("A21", 3, "8"); b.t("B21", 3, "Interest")
    b.n("G21", 21, 0); b.name("InterestDue", "G21")
    b.t("A22", 3, "9"); b.t("B22", 2, "Total due (lines 6 + 7 + 8)")
    b.f("G22", 19, "ROUND(G19+G20+G21,2)"); b.name("TotalDue", "G22")
    b.t("B24", 3, "Tax per mile on every mile driven in Kentucky on public highways, rounded half-up to the cent.")
    b.t("A26", 3, "I declare that this return is true, correct and complete.")
    sign_lines(b, 28, 30)
    write('kystat01.vts', b.text())


def new_york_highway_use():
    """New York's highway use tax return (MT-903)."""
    b = Book("Return", 44, 8, [700, 4200, 1700, 1700, 1400, 1900, 1900, 1700])
    b.t("A1", 1, "Highway Use Tax Return (MT-903)")
    b.t("A2", 3, "New York State highway use tax on the miles of motor vehicles over 18,000 lb")
    b.identity([(4, "Taxpayer ID number", "AccountNumber"), (5, "Legal name", "CompanyName"),
                (6, "Mailing address", "Address1"), (7, "", "Address2"), (8, "City, state, ZIP code", "CityStateZip")],
               [(4, "Period covered: begin", "FirstDayOfPeriod", 6), (5, "end", "LastDayOfPeriod", 6),
                (6, "Due date", "DueDate", 6), (7, "US DOT number", "LicenseNumber", 4)])
    b.t("A10", 3, "Total taxable miles traveled in New York State for this period by all vehicles")
    # The taxable miles are those Schedule 1 taxes: neither the toll-paid Thruway's nor the empty miles of a truck
    # too light unloaded to owe on them (20 NYCRR 481.6), which the total below still counts.
    b.f("G10", 9, "E34"); b.name("TaxableMiles", "G10")
    b.t("A11", 3, "Total miles (including Thruway miles) traveled in New York State for this period by all vehicles over 18,000 lb")
    b.s("G11", 9); b.name("StateDist1", "G11")
    b.t("B12", 3, "   of which miles on the toll-paid portion of the Thruway (not taxed)")
    b.s("G12", 25); b.name("StateTollDist1", "G12")
    b.t("A13", 3, "Filing method (gross weight or unloaded weight)")
    b.s("G13", 20)
    b.t("A15", 2, "1  Highway use tax schedule totals")
    b.t("B16", 3, "1a  Schedule 1 total tax")
    b.f("G16", 11, "G34"); b.name("Schedule1Tax", "G16")
    b.t("B17", 3, "1b  Schedule 2 total tax")
    b.n("G17", 21, 0); b.name("Schedule2Tax", "G17")
    b.t("B18", 2, "1c  Total highway use tax (add 1a and 1b)")
    b.f("G18", 19, "ROUND(G16+G17,2)"); b.name("TotalHighwayUseTax", "G18")
    b.t("A19", 3, "2  Prior highway use tax overpayments to be applied")
    b.n("G19", 21, 0); b.name("Overpayments", "G19")
    b.t("A20", 2, "3  Balance due (subtract line 2 from line 1c)")
    b.f("G20", 19, "ROUND(G18-G19,2)"); b.name("BalanceDue", "G20")
    b.t("A21", 3, "4  Penalty and interest")
    b.n("G21", 21, 0); b.name("PenaltyInterest", "G21")
    b.t("A22", 2, "5  Total amount due (add lines 3 and 4)")
    b.f("G22", 19, "ROUND(G20+G21,2)"); b.name("TotalDue", "G22")
    b.t("A29", 2, "Schedule 1  Tax by table and weight class (Table 1 laden; Table 2 unladen tractor with trailer;")
    b.t("B30", 3, "Table 3 unladen truck, or tractor without trailer; Tables 4 and 5 unloaded weight method)")
    for c, h in [("A", "Table"), ("B", ""), ("C", "Weight from (lb)"), ("D", "to (lb)"), ("E", "Taxable miles"),
                 ("F", "Rate per mile"), ("G", "Tax")]:
        b.t(f"{c}31", 7, h)
    b.heights[31] = 620
    b.name("WeightClassTable", "A31"); b.name("WeightClass", "C31"); b.name("WeightClassTo", "D31")
    b.name("StateDist", "E31"); b.name("TaxRate", "F31")
    # The model line: the fill copies it once per table and weight class with miles and deletes it.
    b.s("A32", 8); b.s("C32", 9); b.s("D32", 9); b.s("E32", 9); b.s("F32", 23)
    b.f("G32", 11, 'IF(E32="","",ROUND(E32*F32,2))')
    b.s("A33", 3)
    b.t("B34", 2, "Schedule 1 total")
    b.f("E34", 13, "SUM(E32:E33)"); b.f("G34", 14, "ROUND(SUM(G32:G33),2)"); b.name("Schedule1Total", "G34")
    b.t("B35", 3, "   of which classes taxed off the toll-paid Thruway")
    b.s("F35", 17); b.s("G35", 11); b.name("WDTaxDue1", "G35")
    b.t("B36", 3, "   of which classes taxed on toll-road miles")
    b.t("F36", 17, "T"); b.t("G36", 11, "T"); b.name("WDTaxDue2", "G36")
    b.t("B37", 3, "Each line's tax = whole miles x rate, rounded half-up to the cent; the total adds the lines.")
    b.t("A39", 3, "I certify that this return and any attachments are to the best of my knowledge true, correct and complete.")
    sign_lines(b, 41, 42)
    write('nystat01.vts', b.text())


def new_mexico_weight_distance():
    """New Mexico's weight-distance return and its weight-class schedule."""
    b = Book("Return", 32, 8, [600, 2400, 1700, 1700, 1700, 1500, 1900, 1500])
    b.t("A1", 1, "New Mexico Weight Distance Tax Return")
    b.t("A2", 3, "Tax on vehicles over 26,000 lb by gross vehicle weight and New Mexico miles")
    b.identity([(4, "Weight distance account", "AccountNumber"), (5, "Name", "CompanyName"),
                (6, "Address", "Address1"), (7, "", "Address2"), (8, "", "CityStateZip")],
               [(4, "Reporting period", "TaxPeriod", 4), (5, "Period begins", "FirstDayOfPeriod", 6),
                (6, "Period ends", "LastDayOfPeriod", 6), (7, "Due date", "DueDate", 6), (8, "FEIN", "FEINNumber", 4)])
    b.s("H4", 5); b.name("TaxYear", "H4")
    b.t("A10", 2, "Schedule of miles by weight class")
    for c, h in [("A", ""), ("B", "Gross vehicle weight from (lb)"), ("C", "to (lb)"), ("D", "New Mexico miles"),
                 ("E", "Rate per mile"), ("F", "Rate"), ("G", "Tax")]:
        b.t(f"{c}11", 7, h)
    b.heights[11] = 620
    b.name("WeightClass", "B11"); b.name("WeightClassTo", "C11"); b.name("StateDist", "D11"); b.name("TaxRate", "E11")
    b.name("WeightClassTable", "F11")
    # The model line: the fill copies it once per weight class and rate (full, or two thirds for the vehicles
    # classified for one-way haul) with miles, and deletes it.
    b.s("B12", 9); b.s("C12", 9); b.s("D12", 9); b.s("E12", 28); b.s("F12", 24)
    b.f("G12", 11, 'IF(B12="","",ROUND(D12*E12,2))')
    b.s("A13", 3)
    b.t("A14", 2, "1  Total miles and tax")
    b.f("D14", 13, "SUM(D12:D13)"); b.name("TotalMiles", "D14")
    b.f("G14", 14, "ROUND(SUM(G12:G13),2)"); b.name("WeightDistanceTax", "G14")
    b.t("A15", 3, "2  Penalty"); b.n("G15", 21, 0); b.name("PenaltyDue", "G15")
    b.t("A16", 3, "3  Interest"); b.n("G16", 21, 0); b.name("InterestDue", "G16")
    b.t("A17", 2, "4  Total due (lines 1 + 2 + 3)"); b.f("G17", 19, "ROUND(G14+G15+G16,2)"); b.name("TotalDue", "G17")
    b.t("A19", 3, "Tax per line = New Mexico miles x the rate, rounded half-up to the cent; a vehicle classified for one-way")
    b.t("A20", 3, "haul pays two thirds of the full rate; miles paid at a port of entry under a trip permit are not reported.")
    b.t("A22", 3, "I declare that this return is true, correct and complete.")
    sign_lines(b, 24, 25)
    write('nmstat01.vts', b.text())


def oregon_weight_mile():
    """Oregon's weight-mile tax report with its rate tables."""
    d = load_data('or_wmt.json')
    ta = d["table_a_declared_combined_weight_to_80000"]; tb = d["table_b_80001_to_105500"]
    a0 = 41; a1 = a0 + len(ta) - 1
    b0 = a1 + 4; b1 = b0 + len(tb) - 1
    rows = b1 + 2
    b = Book("Report", rows, 8, [600, 2200, 1700, 1400, 1900, 1700, 1900, 1500])
    b.t("A1", 1, "Oregon Weight-Mile Tax Report")
    b.t("A2", 3, "Tax on vehicles over 26,000 lb by declared weight and Oregon miles")
    b.identity([(4, "Account number", "AccountNumber"), (5, "Carrier name", "CompanyName"),
                (6, "Address", "Address1"), (7, "", "Address2"), (8, "", "CityStateZip")],
               [(4, "Reporting period", "TaxPeriod", 4), (5, "Period begins", "FirstDayOfPeriod", 6),
                (6, "Period ends", "LastDayOfPeriod", 6), (7, "Due date", "DueDate", 6), (8, "USDOT number", "LicenseNumber", 4)])
    b.s("H4", 5); b.name("TaxYear", "H4")
    b.t("A10", 3, "Total miles, every jurisdiction"); b.s("G10", 9); b.name("FleetDist1", "G10")
    b.t("A11", 3, "Total Oregon miles"); b.s("G11", 9); b.name("StateDist1", "G11")
    b.t("A12", 2, "Oregon taxable miles"); b.s("G12", 9); b.name("StateNetDist1", "G12")
    b.t("A14", 2, "Tax by weight group")
    heads = [("A", "Table"), ("B", "Declared weight from (lb)"), ("C", "to (lb)"), ("D", "Axles"),
             ("E", "Taxable Oregon miles"), ("F", "Rate per mile"), ("G", "Tax")]
    for c, h in heads: b.t(f"{c}15", 7, h)
    b.heights[15] = 620
    b.name("WeightClassTable", "A15"); b.name("WeightClass", "B15"); b.name("WeightClassTo", "C15")
    b.name("WeightClassAxles", "D15"); b.name("StateDist", "E15"); b.name("TaxRate", "F15")
    # The model line: the fill copies it once per weight group (Table A by weight, Table B by weight and axles)
    # with the group's miles and rate, and deletes it.
    b.s("A16", 8); b.s("B16", 9); b.s("C16", 9); b.s("D16", 8); b.s("E16", 9); b.s("F16", 23)
    b.f("G16", 11, 'IF(E16="","",ROUND(E16*F16,2))')
    b.s("A17", 3)
    b.t("A18", 2, "Totals")
    b.f("E18", 13, "SUM(E16:E17)"); b.f("G18", 14, "ROUND(SUM(G16:G17),2)"); b.name("WeightMileTax", "G18")
    b.t("A20", 3, "Credit for Oregon fuel tax paid (vehicles subject to this tax)"); b.n("G20", 21, 0); b.name("FuelTaxCredit", "G20")
    b.t("A21", 3, "Penalty"); b.n("G21", 21, 0); b.name("PenaltyDue", "G21")
    b.t("A22", 3, "Interest"); b.n("G22", 21, 0); b.name("InterestDue", "G22")
    b.t("A23", 2, "Total due"); b.f("G23", 19, "ROUND(G18-G20+G21+G22,2)"); b.name("TotalDue", "G23")
    b.t("A25", 3, "I declare that this report is true, correct and complete.")
    sign_lines(b, 27, 28)
    b.t("A31", 3, "Taxable miles: every mile driven in Oregon on roads open to the public; tax per group = whole miles x the")
    b.t("A32", 3, "rate of the declared weight (Table A up to 80,000 lb, Table B by axles above it; fewer than five axles take")
    b.t("A33", 3, "the five-axle column, nine and more the last), rounded half-up to the cent; the total adds the groups.")
    b.t("A37", 3, "Rates of the weight groups in effect from 1 January 2024 (ORS 825.476), dollars per mile.")
    b.t("A38", 2, "Table A  Declared combined weight 26,001 to 80,000 lb")
    b.t("B40", 7, "From (lb)"); b.t("C40", 7, "To (lb)"); b.t("D40", 7, "Rate")
    for i, (lo, hi, mills) in enumerate(ta):
        r = a0 + i
        b.n(f"B{r}", 25, lo); b.n(f"C{r}", 25, hi); b.n(f"D{r}", 26, str(Decimal(mills) / 1000))
    b.t(f"A{b0 - 3}", 2, "Table B  Declared combined weight 80,001 to 105,500 lb, by number of axles")
    b.t(f"B{b0 - 1}", 7, "From (lb)"); b.t(f"C{b0 - 1}", 7, "To (lb)")
    for k, ax in enumerate(d["table_b_axles"]):
        b.t(f"{'DEFGH'[k]}{b0 - 1}", 7, f"{ax} axles" + (" or more" if k == 4 else ""))
    for i, (lo, hi, rates) in enumerate(tb):
        r = b0 + i
        b.n(f"B{r}", 25, lo); b.n(f"C{r}", 25, hi)
        for k, m in enumerate(rates):
            if m is None: b.t(f"{'DEFGH'[k]}{r}", 26, "-")
            else: b.n(f"{'DEFGH'[k]}{r}", 26, str(Decimal(m) / 1000))
    write('orstat01.vts', b.text())


def canadian_return(quebec):
    """The IFTA return of a Canadian base in kilometres, litres and C$; Quebec's with the jurisdiction's names."""
    # Columns of the schedule: Quebec's return shows the jurisdiction's name left of its code.
    cols = (["N"] if quebec else []) + ["J", "F", "D", "ND", "CF", "PF", "NF", "R", "T", "I", "TD"]
    letters = {k: chr(65 + i) for i, k in enumerate(cols)}
    L = letters
    last = chr(64 + len(cols))
    top = 18  # heading row of the schedule
    model = top + 1
    spare = model + 1
    total = spare + 1
    rows = total + 22
    widths = ([2600] if quebec else []) + [1100, 900, 1600, 1600, 1600, 1600, 1600, 1300, 1600, 1600, 1700]
    b = Book("Return", rows, len(cols), widths, landscape=1)
    title = "Quebec IFTA Quarterly Fuel Tax Return" if quebec else "IFTA Quarterly Fuel Tax Return (Canadian base)"
    b.t("A1", 1, title)
    b.t("A2", 3, "Distances in kilometres, fuel in litres, amounts in Canadian dollars")
    c2 = "C"
    for row, label, name in [(3, "Licensee name", "CompanyName"), (4, "Address", "Address1"), (5, "", "Address2"),
                             (6, "", "CityStateZip")]:
        if label: b.t(f"A{row}", 3, label)
        for k in range(3): b.s(f"{chr(ord(c2) + k)}{row}", 4)
        b.name(name, f"{c2}{row}")
    lab, val = chr(64 + len(cols) - 3), chr(64 + len(cols) - 1)
    for row, label, name, st in [(3, "IFTA account number", "AccountNumber", 4), (4, "Tax period", "TaxPeriod", 4),
                                 (5, "Period from", "FirstDayOfPeriod", 6), (6, "to", "LastDayOfPeriod", 6),
                                 (7, "Due date", "DueDate", 6)]:
        b.t(f"{lab}{row}", 3, label); b.s(f"{val}{row}", st); b.name(name, f"{val}{row}")
    b.s(f"{last}4", 5); b.name("TaxYear", f"{last}4")
    # Fleet summary per fuel type.
    fc = [L["F"], L["D"], L["ND"], L["CF"]]
    b.t(f"A8", 2, "A. Fleet summary (every jurisdiction, members or not)")
    for c, h in zip(fc, ["Fuel type", "Total kilometres", "Total litres", "Kilometres per litre"]):
        b.t(f"{c}9", 7, h)
    fuels = ["D", "G", "GH", "NG", "P"]
    for i, fuel in enumerate(fuels):
        r = 10 + i
        b.t(f"{fc[0]}{r}", 8, fuel)
        b.t(f"{fc[1]}{r}", 9, fuel); b.name(f"FleetDist{i + 1}", f"{fc[1]}{r}")
        b.t(f"{fc[2]}{r}", 9, fuel); b.name(f"FleetFuel{i + 1}", f"{fc[2]}{r}")
        b.f(f"{fc[3]}{r}", 12, f"IF(ISNUMBER({fc[2]}{r}),IF({fc[2]}{r}>0,ROUND({fc[1]}{r}/{fc[2]}{r},2),0),0)")
        b.name(f"AvgDPF{i + 1}", f"{fc[3]}{r}")
    kpl_table = f"${fc[0]}$10:${fc[3]}${9 + len(fuels)}"
    nc = L["NF"]
    b.t(f"{nc}9", 7, "Kilometres in non-member jurisdictions"); b.t(f"{L['R']}9", 7, "Non-member jurisdictions")
    b.s(f"{nc}10", 9); b.name("TotalOtherDist1", f"{nc}10")
    b.s(f"{L['R']}10", 8); b.name("NonMemJuris1", f"{L['R']}10")
    b.t(f"A{10 + len(fuels)}", 3, "Kilometres per litre = total kilometres / total litres, rounded to two decimals first.")
    b.heights[9] = 620
    # Schedule.
    b.t(f"A{top - 1}", 2, "B. Jurisdiction schedule")
    heads = {"N": ("Jurisdiction", None), "J": ("Code" if quebec else "Juris-diction", "Jurisdiction"),
             "F": ("Fuel type", "FuelType"), "D": ("Total kilometres", "StateDist"),
             "ND": ("Taxable kilometres", "StateNetDist"), "CF": ("Taxable litres", "StateCalcFuel"),
             "PF": ("Tax-paid litres", "StateFuel"), "NF": ("Net taxable litres", "StateNetFuel"),
             "R": ("Tax rate ($/litre)", "TaxRate"), "T": ("Tax (credit)", "TaxDue"), "I": ("Interest", "InterestDue"),
             "TD": ("Total due", "TotalDue")}
    for k in cols:
        text, name = heads[k]
        b.t(f"{L[k]}{top}", 7, text)
        if name: b.name(name, f"{L[k]}{top}")
    b.heights[top] = 620
    m = model
    J, F = L["J"], L["F"]
    kpl = f"IFERROR(VLOOKUP(${F}{m},{kpl_table},4,FALSE),0)"
    if quebec: b.s(f"{L['N']}{m}", 24)
    b.s(f"{J}{m}", 8); b.s(f"{F}{m}", 8)
    b.s(f"{L['D']}{m}", 9); b.s(f"{L['ND']}{m}", 9)
    b.f(f"{L['CF']}{m}", 9, f'IF(${J}{m}="","",IF(ISNUMBER({L["ND"]}{m}),IF({kpl}>0,ROUND({L["ND"]}{m}/{kpl},0),0),0))')
    b.s(f"{L['PF']}{m}", 9)
    b.f(f"{L['NF']}{m}", 9, f'IF(${J}{m}="","",{L["CF"]}{m}-{L["PF"]}{m})')
    b.s(f"{L['R']}{m}", 10)
    b.f(f"{L['T']}{m}", 11, f'IF(${J}{m}="","",IF(${L["D"]}{m}="Surcharge",ROUND({L["CF"]}{m}*{L["R"]}{m},2),ROUND({L["NF"]}{m}*{L["R"]}{m},2)))')
    mo, fa = f"${val}${total + 3}", f"${val}${total + 4}"
    # Interest is owed per jurisdiction and fuel type on the tax and its surcharge together: two hidden helper
    # columns give each surcharge line's key and tax, which the jurisdiction's line finds.
    hk, hv = chr(65 + len(cols) + 1), chr(65 + len(cols) + 2)
    b.f(f"{hk}{m}", 8, f'IF(${L["D"]}{m}="Surcharge",CONCATENATE(${J}{m},${F}{m}),"")')
    b.f(f"{hv}{m}", 11, f'IF(${J}{m}="",0,{L["T"]}{m})')
    b.hidden_cols += [len(cols) + 2, len(cols) + 3]
    surcharge = f'IFERROR(VLOOKUP(CONCATENATE(${J}{m},${F}{m}),${hk}${m}:${hv}${spare},2,FALSE),0)'
    b.f(f"{L['I']}{m}", 11, f'IF(${J}{m}="","",IF(${L["D"]}{m}="Surcharge",0,IF({mo}>0,MAX(0,ROUND(({L["T"]}{m}+{surcharge})*{mo}*{fa},2)),0)))')
    b.f(f"{L['TD']}{m}", 11, f'IF(${J}{m}="","",ROUND({L["T"]}{m}+{L["I"]}{m},2))')
    b.name("Jurisdiction1", f"{J}{m}")
    if not quebec:
        extra = chr(65 + len(cols))
        b.n(f"{extra}1", 3, 30); b.name("LinesPerPage", f"{extra}1"); b.hidden_cols.append(len(cols) + 1)
        b.name("ScheduleHeading", f"A{top - 1}:{last}{top}")
    b.name("Jurisdiction2", f"{J}{spare}")
    b.t(f"A{total}", 18, "Totals")
    sums = {"D": "SubTotalDist", "ND": "SubTotalNetDist", "CF": "SubTotalCalcFuel", "PF": "SubTotalFuel",
            "NF": "SubTotalNetFuel", "T": "SubTotalTaxDue", "I": "SubTotalInterestDue", "TD": "GrandTotalDue"}
    for k, name in sums.items():
        c = L[k]
        if k in ("T", "I", "TD"):
            b.f(f"{c}{total}", 14, f"ROUND(SUM({c}{m}:{c}{spare}),2)")
        else:
            b.f(f"{c}{total}", 13, f"SUM({c}{m}:{c}{spare})")
        b.name(name, f"{c}{total}")
    r = total + 2
    b.t(f"A{r}", 2, "C. Return summary")
    b.t(f"A{r + 1}", 3, "Months late (each month or part of a month after the due date)")
    b.f(f"{val}{r + 1}", 15, months_late_formula(f"${val}$7", f"${val}${r + 11}", f"${val}$6")); b.name("MonthsLate", f"{val}{r + 1}")
    b.n(f"{val}{r + 2}", 16, 0); b.name("InterestFactor", f"{val}{r + 2}")
    first_month_late(b, f"${val}$7", f"${val}$6")
    b.hidden_cols.append(31)
    factor_label(b, f"A{r + 2}", 3, "Monthly interest factor of the year", f"${val}${r + 2}", f"${val}${r + 1}")
    T, I = L["T"], L["I"]
    b.t(f"A{r + 3}", 2, "1. Total tax, credits included")
    b.f(f"{val}{r + 3}", 19, f"{T}{total}"); b.name("ReturnTax", f"{val}{r + 3}")
    b.t(f"A{r + 4}", 2, "2. Interest")
    b.f(f"{val}{r + 4}", 19, f"{I}{total}"); b.name("ReturnInterest", f"{val}{r + 4}")
    b.t(f"A{r + 5}", 2, "3. Penalty: the greater of $50 or 10% of the net tax due, when late")
    b.f(f"{val}{r + 5}", 19, f"IF({mo}>0,MAX(50,ROUND(MAX({val}{r + 3},0)/10,2)),0)"); b.name("ReturnPenalty", f"{val}{r + 5}")
    b.t(f"A{r + 6}", 2, "4. Total due (refund): 1 + 2 + 3")
    b.f(f"{val}{r + 6}", 19, f"ROUND({val}{r + 3}+{val}{r + 4}+{val}{r + 5},2)"); b.name("ReturnTotal", f"{val}{r + 6}")
    b.t(f"A{r + 7}", 3, "Kilometres in jurisdictions without a line")
    b.s(f"{val}{r + 7}", 9); b.name("TotalOtherDist", f"{val}{r + 7}")
    s = r + 9
    b.t(f"A{s}", 3, "I declare that this return is true, correct and complete.")
    b.t(f"A{s + 2}", 3, "Signature"); b.t(f"{lab}{s + 2}", 3, "Date"); b.s(f"{val}{s + 2}", 6); b.name("CurrentDate", f"{val}{s + 2}")
    b.t(f"A{s + 3}", 3, "Preparer"); b.s(f"{c2}{s + 3}", 4); b.name("PreparerName", f"{c2}{s + 3}")
    b.t(f"A{s + 4}", 3, "Title"); b.s(f"{c2}{s + 4}", 4); b.name("PreparerTitle", f"{c2}{s + 4}")
    b.t(f"{lab}{s + 3}", 3, "Phone"); b.s(f"{val}{s + 3}", 4); b.name("PreparerPhone", f"{val}{s + 3}")
    return b


def us_return(state, split):
    """A U.S. base's IFTA return with rate and state codes; with split, the surcharges totalled apart (Kansas)."""
    cols = ["J", "F", "RC", "SC", "D", "ND", "CF", "PF", "NF", "R", "T", "I", "TD"]
    L = {k: chr(65 + i) for i, k in enumerate(cols)}
    last = chr(64 + len(cols))
    top = 17
    model, spare, total = top + 1, top + 2, top + 3
    rows = total + 24
    b = Book("Return", rows, len(cols), [1100, 900, 1100, 900, 1500, 1500, 1500, 1500, 1500, 1300, 1500, 1300, 1500], landscape=1)
    factors = factor_table(b)
    b.t("A1", 1, f"{state} IFTA Quarterly Fuel Tax Return")
    b.t("A2", 3, "Miles, U.S. gallons and U.S. dollars" + ("; surcharges totalled apart" if split else ""))
    for row, label, name in [(3, "Licensee name", "CompanyName"), (4, "Address", "Address1"), (5, "", "Address2"), (6, "", "CityStateZip")]:
        if label: b.t(f"A{row}", 3, label)
        for c in "CDEF": b.s(f"{c}{row}", 4)
        b.name(name, f"C{row}")
    for row, label, name, st in [(3, "IFTA account number", "AccountNumber", 4), (4, "Tax period", "TaxPeriod", 4),
                                 (5, "Period from", "FirstDayOfPeriod", 6), (6, "to", "LastDayOfPeriod", 6), (7, "Due date", "DueDate", 6)]:
        b.t(f"J{row}", 3, label); b.s(f"L{row}", st); b.name(name, f"L{row}")
    b.s("M4", 5); b.name("TaxYear", "M4")
    b.t("A8", 2, "A. Fleet summary (every jurisdiction, members or not)")
    for c, h in zip("BEFG", ["Fuel type", "Total miles", "Total gallons", "Average MPG"]):
        b.t(f"{c}9", 7, h)
    fuels = ["D", "G", "GH", "NG", "P"]
    for i, fuel in enumerate(fuels):
        r = 10 + i
        b.t(f"B{r}", 8, fuel)
        b.t(f"E{r}", 9, fuel); b.name(f"FleetDist{i + 1}", f"E{r}")
        b.t(f"F{r}", 9, fuel); b.name(f"FleetFuel{i + 1}", f"F{r}")
        b.f(f"G{r}", 12, f"IF(ISNUMBER(F{r}),IF(F{r}>0,ROUND(E{r}/F{r},2),0),0)"); b.name(f"AvgDPF{i + 1}", f"G{r}")
    b.t("I9", 7, "Miles outside IFTA"); b.s("I10", 9); b.name("TotalOtherDist", "I10")
    mpg = f"$B$10:$G${9 + len(fuels)}"
    b.heights[9] = 460
    b.t(f"A{top - 1}", 2, "B. Jurisdiction schedule" + (" (United States, then Canada)" if split else ""))
    heads = {"J": ("Juris-diction", "Jurisdiction"), "F": ("Fuel type", "FuelType"), "RC": ("Rate code", "RateCode"),
             "SC": ("State code", "StateCode"), "D": ("Total miles", "StateDist"), "ND": ("Taxable miles", "StateNetDist"),
             "CF": ("Taxable gallons", "StateCalcFuel"), "PF": ("Tax-paid gallons", "StateFuel"),
             "NF": ("Net taxable gallons", "StateNetFuel"), "R": ("Tax rate", "TaxRate"), "T": ("Tax (credit)", "TaxDue"),
             "I": ("Interest", "InterestDue"), "TD": ("Total due", "TotalDue")}
    for k in cols:
        text, name = heads[k]
        b.t(f"{L[k]}{top}", 7, text)
        b.name(name, f"{L[k]}{model}")
    b.heights[top] = 620
    m = model
    J, F = L["J"], L["F"]
    for k in ["J", "F", "RC", "SC"]: b.s(f"{L[k]}{m}", 8)
    for k in ["D", "ND", "PF"]: b.s(f"{L[k]}{m}", 9)
    mpgOf = f"IFERROR(VLOOKUP(${F}{m},{mpg},6,FALSE),0)"
    b.f(f"{L['CF']}{m}", 9, f'IF(${J}{m}="","",IF(ISNUMBER({L["ND"]}{m}),IF({mpgOf}>0,ROUND({L["ND"]}{m}/{mpgOf},0),0),0))')
    b.f(f"{L['NF']}{m}", 9, f'IF(${J}{m}="","",{L["CF"]}{m}-{L["PF"]}{m})')
    b.s(f"{L['R']}{m}", 10)
    b.f(f"{L['T']}{m}", 11, f'IF(${J}{m}="","",IF(${L["D"]}{m}="Surcharge",ROUND({L["CF"]}{m}*{L["R"]}{m},2),ROUND({L["NF"]}{m}*{L["R"]}{m},2)))')
    mo, fa = f"$L${total + 3}", f"$L${total + 4}"
    # Interest is owed per jurisdiction and fuel type on the tax and its surcharge together: two hidden helper
    # columns give each surcharge line's key and tax, which the jurisdiction's line finds.
    hk, hv = chr(65 + len(cols) + 1), chr(65 + len(cols) + 2)
    b.f(f"{hk}{m}", 8, f'IF(${L["D"]}{m}="Surcharge",CONCATENATE(${J}{m},${F}{m}),"")')
    b.f(f"{hv}{m}", 11, f'IF(${J}{m}="",0,{L["T"]}{m})')
    b.hidden_cols += [len(cols) + 2, len(cols) + 3]
    surcharge = f'IFERROR(VLOOKUP(CONCATENATE(${J}{m},${F}{m}),${hk}${m}:${hv}${spare},2,FALSE),0)'
    b.f(f"{L['I']}{m}", 11, f'IF(${J}{m}="","",IF(${L["D"]}{m}="Surcharge",0,IF({mo}>0,MAX(0,ROUND(({L["T"]}{m}+{surcharge})*{mo}*{fa},2)),0)))')
    b.f(f"{L['TD']}{m}", 11, f'IF(${J}{m}="","",ROUND({L["T"]}{m}+{L["I"]}{m},2))')
    b.name("Jurisdiction1", f"{J}{m}"); b.name("Jurisdiction2", f"{J}{spare}")
    b.t(f"A{total}", 18, "Totals")
    sums = {"D": "SubTotalDist", "ND": "SubTotalNetDist", "CF": "SubTotalCalcFuel", "PF": "SubTotalFuel",
            "NF": "SubTotalNetFuel", "T": "SubTotalTaxDue", "I": "SubTotalInterestDue", "TD": "GrandTotalDue"}
    for k, name in sums.items():
        c = L[k]
        if k in ("T", "I", "TD"): b.f(f"{c}{total}", 14, f"ROUND(SUM({c}{m}:{c}{spare}),2)")
        else: b.f(f"{c}{total}", 13, f"SUM({c}{m}:{c}{spare})")
        b.name(name, f"{c}{total}")
    if split:
        # The surcharges of the lines, taken off the tax column's total and summed here by the fill.
        b.t(f"H{total + 1}", 3, "of which surcharges")
        b.f(f"{L['T']}{total + 1}", 11, "0"); b.name("SubTotalSurchargeDue", f"{L['T']}{total + 1}")
        r = total + 2
        b.t(f"A{r}", 2, "C. Return summary")
        b.t(f"A{r + 1}", 3, "Months late (each month or part of a month after the due date)"); b.f(f"L{r + 1}", 15, months_late_formula("$L$7", f"$L${total + 14}", "$L$6")); b.name("MonthsLate", f"L{r + 1}")
        b.f(f"L{r + 2}", 16, factor_formula(b, "$L$7", "$L$6", f"$L${r + 1}", factors)); b.name("InterestFactor", f"L{r + 2}")
        factor_label(b, f"A{r + 2}", 3, FACTOR_LABEL, f"$L${r + 2}", f"$L${r + 1}", factors)
        b.t(f"A{r + 3}", 2, "1. Tax, credits included"); b.f(f"L{r + 3}", 19, f"ROUND({L['T']}{total},2)"); b.name("ReturnFuelTax", f"L{r + 3}")
        b.t(f"A{r + 4}", 2, "2. Surcharges"); b.f(f"L{r + 4}", 19, f"ROUND({L['T']}{total + 1},2)"); b.name("ReturnSurcharge", f"L{r + 4}")
        b.t(f"A{r + 5}", 2, "3. Total tax and surcharge (1 + 2)"); b.f(f"L{r + 5}", 19, f"ROUND(L{r + 3}+L{r + 4},2)"); b.name("ReturnTax", f"L{r + 5}")
        b.t(f"A{r + 6}", 2, "4. Interest"); b.f(f"L{r + 6}", 19, f"ROUND({L['I']}{total},2)"); b.name("ReturnInterest", f"L{r + 6}")
        b.t(f"A{r + 7}", 2, "5. Penalty: the greater of $50 or 10% of the net tax due, when late")
        b.f(f"L{r + 7}", 19, f"IF({mo}>0,MAX(50,ROUND(MAX(L{r + 5},0)/10,2)),0)"); b.name("ReturnPenalty", f"L{r + 7}")
        b.t(f"A{r + 8}", 2, "6. Total due (refund): 3 + 4 + 5"); b.f(f"L{r + 8}", 19, f"ROUND(L{r + 5}+L{r + 6}+L{r + 7},2)"); b.name("ReturnTotal", f"L{r + 8}")
    else:
        r = total + 2
        b.t(f"A{r}", 2, "C. Return summary")
        b.t(f"A{r + 1}", 3, "Months late (each month or part of a month after the due date)"); b.f(f"L{r + 1}", 15, months_late_formula("$L$7", f"$L${total + 14}", "$L$6")); b.name("MonthsLate", f"L{r + 1}")
        b.f(f"L{r + 2}", 16, factor_formula(b, "$L$7", "$L$6", f"$L${r + 1}", factors)); b.name("InterestFactor", f"L{r + 2}")
        factor_label(b, f"A{r + 2}", 3, FACTOR_LABEL, f"$L${r + 2}", f"$L${r + 1}", factors)
        b.t(f"A{r + 3}", 2, "1. Total tax and surcharge, credits included"); b.f(f"L{r + 3}", 19, f"ROUND({L['T']}{total},2)"); b.name("ReturnTax", f"L{r + 3}")
        b.t(f"A{r + 4}", 2, "2. Interest"); b.f(f"L{r + 4}", 19, f"ROUND({L['I']}{total},2)"); b.name("ReturnInterest", f"L{r + 4}")
        b.t(f"A{r + 5}", 2, "3. Penalty: the greater of $50 or 10% of the net tax due, when late")
        b.f(f"L{r + 5}", 19, f"IF({mo}>0,MAX(50,ROUND(MAX(L{r + 3},0)/10,2)),0)"); b.name("ReturnPenalty", f"L{r + 5}")
        b.t(f"A{r + 6}", 2, "4. Total due (refund): 1 + 2 + 3"); b.f(f"L{r + 6}", 19, f"ROUND(L{r + 3}+L{r + 4}+L{r + 5},2)"); b.name("ReturnTotal", f"L{r + 6}")
    s = r + 10
    b.t(f"A{s}", 3, "I declare that this return is true, correct and complete.")
    b.t(f"A{s + 2}", 3, "Signature"); b.t(f"J{s + 2}", 3, "Date"); b.s(f"L{s + 2}", 6); b.name("CurrentDate", f"L{s + 2}")
    b.t(f"A{s + 3}", 3, "Preparer"); b.s(f"C{s + 3}", 4); b.name("PreparerName", f"C{s + 3}")
    b.t(f"A{s + 4}", 3, "Title"); b.s(f"C{s + 4}", 4); b.name("PreparerTitle", f"C{s + 4}")
    b.t(f"J{s + 3}", 3, "Phone"); b.s(f"L{s + 3}", 4); b.name("PreparerPhone", f"L{s + 3}")
    extra = chr(65 + len(cols))
    b.n(f"{extra}1", 3, 40); b.name("LinesPerPage", f"{extra}1"); b.hidden_cols.append(len(cols) + 1)
    b.name("ScheduleHeading", f"A{top - 1}:{last}{top}")
    return b


# Families of state returns with a continuation page: form ids, the first and last heading rows (copied onto the
# continuation page), the lines of page one + 1 (threshold) and the rows from the end of page one's lines to the
# continuation page (offset). The model line follows the headings; below it a spare line, the page's subtotal,
# the continuation pages' sums and the totals.
FAMILIES = [
    (["nj"], 18, 22, 17, 7, True),
    (["ky"], 19, 23, 17, 10, False),
    (["mi"], 19, 23, 17, 8, False),
    (["al", "me", "ga"], 16, 20, 19, 9, False),
    (["ct"], 17, 21, 19, 9, False),
    (["md", "ri"], 17, 21, 18, 9, False),
    (["de"], 17, 21, 19, 8, False),
    (["ca", "nh", "ma"], 17, 20, 19, 9, False),
]
NAMES = {"nj": "New Jersey", "ky": "Kentucky", "mi": "Michigan", "al": "Alabama", "me": "Maine", "ga": "Georgia",
         "ct": "Connecticut", "md": "Maryland", "ri": "Rhode Island", "de": "Delaware", "ca": "California",
         "nh": "New Hampshire", "ma": "Massachusetts"}

COLS = {"A": ("Juris-diction", "Jurisdiction", 1100), "B": ("Fuel type", "FuelType", 900),
        "C": ("Rate code", "RateCode", 1000), "D": ("Total miles", "StateDist", 1500),
        "E": ("Taxable miles", "StateNetDist", 1500), "F": ("", None, 150), "G": ("", None, 150),
        "H": ("Taxable gallons", "StateCalcFuel", 1500), "I": ("Tax-paid gallons", "StateFuel", 1500),
        "J": ("", None, 150), "K": ("", None, 150), "L": ("Net taxable gallons", "StateNetFuel", 1500),
        "M": ("Tax rate", "TaxRate", 1300), "N": ("Tax (credit)", "TaxDue", 1500), "O": ("", None, 500),
        "P": ("Interest", "InterestDue", 1400), "Q": ("", None, 150), "R": ("Total due", "TotalDue", 1600)}
LETTERS = {"A": "A", "B": "B", "C": "C", "D": "D", "E": "E", "H": "F", "I": "G", "L": "H=F-G", "M": "I", "N": "J=HxI",
           "P": "K", "R": "L=J+K"}
SUMMED = ["D", "E", "H", "I", "L", "N", "P", "R"]


def continuation_return(state, first, last, threshold, offset, only_r):
    """A state's IFTA return with a first page of lines and a continuation page."""
    model = last + 1
    spare, subtotal, cont, total = model + 1, model + 2, model + 3, model + 4
    rows = model + offset
    b = Book("Return", rows, 18, [COLS[c][2] for c in "ABCDEFGHIJKLMNOPQR"], landscape=1)
    b.t("A1", 1, f"{NAMES[state]} IFTA Quarterly Fuel Tax Return")
    for row, label, name in [(2, "Licensee name", "CompanyName"), (3, "Address", "Address1"), (4, "", "Address2"),
                             (5, "", "CityStateZip")]:
        if label: b.t(f"A{row}", 3, label)
        for c in "CDEF": b.s(f"{c}{row}", 4)
        b.name(name, f"C{row}")
    for row, label, name, st in [(2, "IFTA account number", "AccountNumber", 4), (3, "Tax period", "TaxPeriod", 4),
                                 (4, "Period from", "FirstDayOfPeriod", 6), (5, "Due date", "DueDate", 6)]:
        b.t(f"L{row}", 3, label); b.s(f"N{row}", st); b.name(name, f"N{row}")
    b.s("P3", 5); b.name("TaxYear", "P3"); b.t("O4", 3, "to"); b.s("P4", 6); b.name("LastDayOfPeriod", "P4")
    # Fleet summary per fuel type.
    b.t("A7", 2, "A. Fleet summary (every jurisdiction)")
    for c, h in zip("ABDE", ["Fuel type", "", "Total miles", "Total gallons"]):
        b.t(f"{c}8", 7, h)
    b.t("H8", 7, "Average MPG")
    fuels = ["D", "G", "GH", "NG", "P"]
    for i, fuel in enumerate(fuels):
        r = 9 + i
        b.t(f"A{r}", 8, fuel)
        b.t(f"D{r}", 9, fuel); b.name(f"FleetDist{i + 1}", f"D{r}")
        b.t(f"E{r}", 9, fuel); b.name(f"FleetFuel{i + 1}", f"E{r}")
        b.f(f"H{r}", 12, f"IF(ISNUMBER(E{r}),IF(E{r}>0,ROUND(D{r}/E{r},2),0),0)"); b.name(f"AvgDPF{i + 1}", f"H{r}")
    mpg = f"$A$9:$H${8 + len(fuels)}"
    m = model
    # Return summary beside it; the totals come from the total line below the schedule.
    b.t("L7", 2, "B. Return summary")
    summary = [("Months late (each month or part of a month)", "MonthsLate", 15, months_late_formula("$N$5", f"$R${total + 2}", "$P$4")),
               (FACTOR_LABEL, "InterestFactor", 16, factor_formula(b, "$N$5", "$P$4", "$R$8", factor_table(b))),
               # A form that sums only the total due of its continuation page takes its tax from the lines
               # themselves (hidden column T holds each line's tax; lines of every page lie below the model line).
               ("1. Tax, credits included", "ReturnTax", 11, f"ROUND(SUM(T{m}:T{rows + 60}),2)" if only_r else f"N{total}"),
               ("2. Interest", "ReturnInterest", 11, f"ROUND(R{total}-R10,2)"),
               ("3. Penalty: $50 or 10% of the tax, when late", "ReturnPenalty", 11, None),
               ("4. Total due (refund): 1 + 2 + 3", "ReturnTotal", 19, None)]
    for i, (label, name, st, formula) in enumerate(summary):
        r = 8 + i
        if name == "InterestFactor": factor_label(b, f"L{r}", 3, label, f"$R${r}", "$R$8", f"$AA$1:$AB${b.factor_rows}")
        else: b.t(f"L{r}", 3 if i < 5 else 2, label)
        if name == "ReturnPenalty":
            formula = "IF($R$8>0,MAX(50,ROUND(MAX(R10,0)/10,2)),0)"
        if name == "ReturnTotal":
            formula = "ROUND(R10+R11+R12,2)"
        if formula: b.f(f"R{r}", st, formula)
        else: b.n(f"R{r}", st, 0)
        b.name(name, f"R{r}")
    # Schedule headings, copied onto the continuation page.
    b.t(f"A{first}", 2, "C. Jurisdiction schedule")
    for c, (text, name, _) in COLS.items():
        b.t(f"{c}{last - 1}", 7, text) if text else b.s(f"{c}{last - 1}", 7)
        if c in LETTERS: b.t(f"{c}{last}", 17, LETTERS[c])
    b.heights[last - 1] = 620
    m = model
    for c, (text, name, _) in COLS.items():
        if name: b.name(name, f"{c}{m}")
    b.name("Jurisdiction1", f"A{m}"); b.name("Jurisdiction2", f"A{spare}")
    for c in "ABC": b.s(f"{c}{m}", 8)
    for c in "DEI": b.s(f"{c}{m}", 9)
    mpgOf = f"IFERROR(VLOOKUP($B{m},{mpg},8,FALSE),0)"
    b.f(f"H{m}", 9, f'IF($A{m}="","",IF(ISNUMBER(E{m}),IF({mpgOf}>0,ROUND(E{m}/{mpgOf},0),0),0))')
    b.f(f"L{m}", 9, f'IF($A{m}="","",H{m}-I{m})')
    b.s(f"M{m}", 10)
    # A surcharge is due on the taxable gallons, with no credit for tax-paid fuel.
    b.f(f"N{m}", 11, f'IF($A{m}="","",IF($D{m}="Surcharge",ROUND(H{m}*M{m},2),ROUND(L{m}*M{m},2)))')
    # Interest is owed per jurisdiction and fuel type on the tax and its surcharge together: two hidden helper
    # columns give each surcharge line's key and tax, which the jurisdiction's line finds.
    b.f(f"S{m}", 8, f'IF($D{m}="Surcharge",CONCATENATE($A{m},$B{m}),"")')
    b.f(f"T{m}", 11, f'IF($A{m}="",0,N{m})')
    b.hidden_cols += [19, 20]
    # The lines of the continuation page lie below the totals, so the range runs past the form's last row.
    surcharge = f'IFERROR(VLOOKUP(CONCATENATE($A{m},$B{m}),$S${m}:$T${rows + 60},2,FALSE),0)'
    b.f(f"P{m}", 11, f'IF($A{m}="","",IF($D{m}="Surcharge",0,IF($R$8>0,MAX(0,ROUND((N{m}+{surcharge})*$R$8*$R$9,2)),0)))')
    b.f(f"R{m}", 11, f'IF($A{m}="","",ROUND(N{m}+P{m},2))')
    # A surcharge line's gallons are its jurisdiction's gallons again: two more hidden helper columns hold them,
    # and every sum of the gallons columns (these totals, the program's continuation sums) takes them off.
    b.f(f"U{m}", 9, f'IF($D{m}="Surcharge",H{m},0)'); b.name("SurchargeCalcFuel", f"U{m}")
    b.f(f"V{m}", 9, f'IF($D{m}="Surcharge",L{m},0)'); b.name("SurchargeNetFuel", f"V{m}")
    b.hidden_cols += [21, 22]
    helper = {"H": "U", "L": "V"}
    b.t(f"A{subtotal}", 3, "Lines of page 1")
    b.t(f"A{cont}", 3, "Continuation pages")
    b.t(f"A{total}", 18, "Totals")
    # The program writes the continuation's sums of the other columns into its row; its interest is what they
    # leave of the total due.
    if not only_r:
        b.f(f"P{cont}", 11, f"ROUND(R{cont}-N{cont},2)")
    for c in SUMMED:
        money = c in "NPR"
        if money: formula = f"ROUND(SUM({c}{m}:{c}{spare}),2)"
        elif c in helper: formula = f"SUM({c}{m}:{c}{spare})-SUM({helper[c]}{m}:{helper[c]}{spare})"
        else: formula = f"SUM({c}{m}:{c}{spare})"
        b.f(f"{c}{subtotal}", 11 if money else 9, formula)
        if c == "P" and not only_r:
            pass
        elif c == "R" or not only_r:
            b.s(f"{c}{cont}", 11 if money else 9)
        # A form that sums only the total due of its continuation page totals only that column.
        if c == "R" or not only_r:
            b.f(f"{c}{total}", 14 if money else 13, f"SUM({c}{subtotal}:{c}{cont})")
        else:
            b.s(f"{c}{total}", 14 if money else 13)
    for i in range(1, offset - 3):
        r = total + i
        if i == 1: b.t(f"A{r}", 3, "I declare that this return is true, correct and complete.  Signature")
        if i == 2:
            b.t(f"A{r}", 3, "Preparer"); b.s(f"C{r}", 4); b.name("PreparerName", f"C{r}")
            b.t(f"H{r}", 3, "Title"); b.s(f"I{r}", 4); b.name("PreparerTitle", f"I{r}")
            b.t(f"L{r}", 3, "Phone"); b.s(f"N{r}", 4); b.name("PreparerPhone", f"N{r}")
            b.t(f"P{r}", 3, "Date"); b.s(f"R{r}", 6); b.name("CurrentDate", f"R{r}")
    return b


if __name__ == "__main__":
    kentucky_weight_distance()
    new_york_highway_use()
    new_mexico_weight_distance()
    oregon_weight_mile()
    write("qcifta05.vts", canadian_return(True).text())
    write("cdnifta.vts", canadian_return(False).text())
    write("ksifta01.vts", us_return("Kansas", True).text())
    write("vtifta01.vts", us_return("Vermont", False).text())
    for states, first, last, threshold, offset, only_r in FAMILIES:
        for state in states:
            write(f"{state}ifta02.vts", continuation_return(state, first, last, threshold, offset, only_r).text())
