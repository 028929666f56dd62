#!/usr/bin/env python3
"""Writes the tax reference rows of the empty database (schema/rows/*.sql) from the public rate tables in data/.

Run it from anywhere after a data file changes and commit its output with it:
    python3 tools/taxrows/make_tax_rows.py
Each data file names its sources; data/README.md lists the files. Rates are copied as the tables print them
(decimal texts), never through binary floating point.
"""

import json
import os
import pathlib
import re
from decimal import Decimal, ROUND_HALF_UP

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE / "data"
ROWS = HERE.parent.parent / "schema" / "rows"

# The quarters of the IFTA rate matrix in data/ (file name, year, quarter). A quarter whose full matrix is not at hand
# (the 2nd and 3rd quarters of 2025, the 4th of 2026; data/README.md says why) has no rows: the tax-rates grid lays
# it out for the rates to be typed.
IFTA_QUARTERS = [("ifta_1Q2025.json", 2025, 1), ("ifta_4Q2025.json", 2025, 4), ("ifta_1Q2026.json", 2026, 1),
                 ("ifta_2Q2026.json", 2026, 2), ("ifta_3Q2026.json", 2026, 3)]

# The program's fuel types (Units store the name) and the matrix column each one takes its rate from.
FUEL_TYPES = [("D", "Diesel", "diesel"), ("G", "Gasoline", "gasoline"), ("GH", "Gasohol", "gasohol"),
              ("NG", "Natural Gas", "cng"), ("P", "Propane", "propane")]

# Oregon taxes heavy vehicles by weight and distance instead of fuel: the matrix gives it no rate ("$-"), but its
# distance belongs on the return, so it gets rate 0 for every fuel type.
ZERO_RATE_JURISDICTIONS = ["OR"]

# Weight-distance tables apply from the date their sources give as current (January 2024); the tax base takes the
# latest period at or before the quarter it computes.
WD_YEAR, WD_QUARTER = 2024, 1
OPEN_END = 999999  # upper bound of a class that the table leaves open

# The states whose returns have a layout of their own with a continuation page for the lines beyond the first
# page (resources/taxforms/<code>ifta02.vts).
CONTINUATION_LAYOUT = {"AL", "CA", "CT", "DE", "GA", "KY", "MA", "MD", "ME", "MI", "NH", "NJ", "RI"}

# The weight-distance returns, which the IFTA return of their state names as the form it refers to.
WEIGHT_DISTANCE_FORMS = {"KY": "kystat01", "NM": "nmstat01", "NY": "nystat01", "OR": "orstat01"}


def load(name):
    with open(DATA / name, encoding="utf-8") as f:
        return json.load(f)


def q(text):
    return "NULL" if text is None else "'" + str(text).replace("'", "''") + "'"


def write_whole(target, text):
    # Whole or not at all: the file is written beside its old self and renamed over it.
    temp = target.with_name(target.name + ".new")
    temp.write_text(text, encoding="utf-8")
    os.replace(temp, target)


def write(name, header, table, columns, rows):
    lines = [f"-- {line}" for line in header]
    lines.append("-- Written by tools/taxrows/make_tax_rows.py from tools/taxrows/data; do not edit by hand.")
    if rows:
        lines.append(f"insert into {table} ({', '.join(columns)}) values")
        lines.append(",\n".join("    (" + ", ".join(row) + ")" for row in rows) + ";")
    write_whole(ROWS / name, "\n".join(lines) + "\n")


def tax_rates():
    write_rates("usd_per_gal", "40_TaxRates.sql", "TaxRates",
                ["IFTA fuel-tax rates of the quarters in tools/taxrows/data (US$ per US gallon, the matrix's U.S. row),",
                 "with the surcharge rows of Kentucky, Virginia and Indiana as Surcharge 'Y'."])
    write_rates("cad_per_litre", "40b_CanadianTaxRates.sql", "CanadianTaxRates",
                ["IFTA fuel-tax rates of the quarters in tools/taxrows/data (C$ per litre, the matrix's Canadian row),",
                 "with the surcharge rows of Kentucky, Virginia and Indiana as Surcharge 'Y'."])


def write_rates(unit, file_name, table, header):
    rows = []
    for file, year, quarter in IFTA_QUARTERS:
        matrix = load(file)["jurisdictions"]
        for code in sorted(matrix):
            entry = matrix[code]
            for abbrev, _, column in FUEL_TYPES:
                for flag, rates in (("N", entry["rates"]), ("Y", entry["surcharge"])):
                    if column in rates:
                        rows.append([str(year), str(quarter), q(code), q(abbrev), q(flag), rates[column][unit]])
        for code in ZERO_RATE_JURISDICTIONS:
            if not matrix[code]["rates"]:
                for abbrev, _, _ in FUEL_TYPES:
                    rows.append([str(year), str(quarter), q(code), q(abbrev), q("N"), "0"])
    write(file_name, header, table, ["Year", "Quarter", "Jurisdiction", "FuelAbbrev", "Surcharge", "TaxRate"], rows)


def matrix_rate(data):
    # The rate the matrix used, to four places as the published rates are given: of the four-place rates around
    # those its provinces' U.S. rows over their Canadian rows imply, the one with which the forms' conversion (US$
    # per gallon over 3.785 litres, to four places for a U.S. rate, at the rate, to four places) gives back the
    # most Canadian cells of the program's fuel types; the most often implied one when several do equally well.
    implied = sorted(Decimal(v) for v in data["exchange_rate_implied_cad_to_us_from_province_diesel_rows"].values())
    usual = max(set(implied), key=implied.count).quantize(Decimal("0.0001"), rounding=ROUND_HALF_UP)
    four = lambda x: x.quantize(Decimal("0.0001"), rounding=ROUND_HALF_UP)
    columns = {column for _, _, column in FUEL_TYPES}

    def misses(rate):
        count = 0
        for entry in data["jurisdictions"].values():
            for part in ("rates", "surcharge"):
                for column, cell in entry[part].items():
                    if column not in columns:
                        continue
                    per_litre = Decimal(cell["usd_per_gal"]) / Decimal("3.785")
                    if entry["country"] != "CA":
                        per_litre = four(per_litre)
                    count += four(per_litre / rate) != Decimal(cell["cad_per_litre"])
        return count

    candidates = [usual + Decimal("0.0001") * step for step in range(-5, 6)]
    return str(min(candidates, key=lambda rate: (misses(rate), abs(rate - usual))))


def conversion_rates():
    rows = []
    for file, year, quarter in IFTA_QUARTERS:
        data = load(file)
        published = data.get("exchange_rate_published")
        if published:
            rate = published["cad_to_us"]
        else:
            rate = matrix_rate(data)
        rows.append([str(year), str(quarter), rate])
    write("30_ConversionRates.sql", ["The value of one Canadian dollar in U.S. dollars in each quarter of the IFTA rate matrix."],
          "ConversionRates", ["Year", "Quarter", "Rate"], rows)


def fuel_types():
    write("41_FuelTypes.sql", ["The fuel types of the units, with the abbreviations of the rate tables and forms."],
          "FuelTypes", ["Abbreviation", "Name"], [[q(a), q(n)] for a, n, _ in FUEL_TYPES])


def due_dates():
    # IFTA returns and the quarterly weight-distance returns are due on the last day of the month after the quarter,
    # but Oregon's quarterly weight-mile report, due on the last day of the second month after it (ODOT's
    # instructions, form 735-9915: January to March by May 31, April to June by August 31, July to September by
    # November 30, October to December by February 28).
    text = ("-- When the returns of each quarter are due: the last day of the month after the quarter, for the IFTA\n"
            "-- return and for the jurisdictions' own quarterly returns alike, but Oregon's weight-mile report, due on\n"
            "-- the last day of the second month after the quarter.\n"
            "-- Written by tools/taxrows/make_tax_rows.py; do not edit by hand.\n"
            "insert into DueDates (Abbreviation, DueDay1, DueDay2, DueDay3, DueDay4,"
            " IFTADueDay1, IFTADueDay2, IFTADueDay3, IFTADueDay4)\n"
            "    select Abbreviation, '04/30', '07/31', '10/31', '01/31', '04/30', '07/31', '10/31', '01/31'"
            " from Jurisdictions;\n"
            "update DueDates set DueDay1='05/31', DueDay2='08/31', DueDay3='11/30', DueDay4='02/28'"
            " where Abbreviation='OR';\n")
    write_whole(ROWS / "18b_DueDates.sql", text)


def calculation_methods():
    # The methods the shipped classes are written for: New York's gross weight method and Oregon's declared
    # combined weight ("UWM", shown as "Use CGVW"); the user may change them in the jurisdictions dialog.
    text = ("-- The weight-distance calculation methods that the shipped classes of New York and Oregon are written for.\n"
            "-- Written by tools/taxrows/make_tax_rows.py; do not edit by hand.\n"
            "update Jurisdictions set TaxCalcMethod='GWM' where Abbreviation='NY';\n"
            "update Jurisdictions set TaxCalcMethod='UWM' where Abbreviation='OR';\n")
    write_whole(ROWS / "18c_TaxCalcMethods.sql", text)


def weight_distance_rates():
    rows = []

    def add(code, lo, hi, rate, special=None, equip=None, loaded=None, fuel=None, toll=None):
        rows.append([str(WD_YEAR), str(WD_QUARTER), q(code), str(lo), str(OPEN_END if hi is None else hi),
                     q(special), q(equip), q(loaded), q(fuel), q(toll), str(rate)])

    # Kentucky: one rate per mile for every fuel type, above 59,999 lb combined licensed weight.
    ky = load("kyu.json")
    for abbrev, _, _ in FUEL_TYPES:
        add("KY", 60000, None, ky["rate_usd_per_mile"], fuel=abbrev)

    # New Mexico: mills per mile by gross weight; the one-way-haul rate (RED) is two thirds of the full rate.
    for lo, hi, mills in load("nm_wdt.json")["schedule_mills_per_mile"]:
        full = Decimal(mills) / 1000
        reduced = (full * 2 / 3).quantize(Decimal("0.0000001"), rounding=ROUND_HALF_UP)
        add("NM", lo, hi, full)
        add("NM", lo, hi, full, special="REG")
        add("NM", lo, hi, reduced, special="RED")

    # New York: laden classes by gross weight and unladen classes by unloaded weight and unit type (gross weight
    # method), and the unloaded weight method for trucks; toll-paid Thruway distance is not taxed. The unit types
    # are those the program offers (UnitTypes): Table 2 "Tractor" (with trailer), Table 3 "Straight Truck" (any
    # other vehicle, a tractor without trailer among them), Table 4 "Straight Truck".
    ny = load("ny_hut.json")
    laden = ny["table1_laden_by_max_gross_weight"]
    for lo, hi, rate in laden:
        add("NY", lo, hi, rate, special="GWM", loaded="Y", toll="N")
    top, step = Decimal(laden[-1][2]), Decimal("0.0028")  # per ton or fraction of a ton above 80,000 lb
    for ton in range(1, 41):
        add("NY", 80000 + (ton - 1) * 2000 + 1, 80000 + ton * 2000, top + step * ton, special="GWM", loaded="Y", toll="N")
    for key, equip, extra_tons in (("table2_unladen_tractor_with_trailer_by_unloaded_weight", "Tractor", 11),
                                   ("table3_unladen_truck_or_tractor_without_trailer_by_unloaded_weight", "Straight Truck", 10)):
        table = ny[key]
        for lo, hi, rate in table:
            add("NY", lo, hi, rate, special="GWM", equip=equip, loaded="N", toll="N")
        last_hi, last_rate = table[-1][1], Decimal(table[-1][2])
        for ton in range(1, extra_tons + 1):
            add("NY", last_hi + (ton - 1) * 2000 + 1, last_hi + ton * 2000, last_rate + Decimal("0.0007") * ton,
                special="GWM", equip=equip, loaded="N", toll="N")
    for lo, hi, rate in ny["schedule1_table4_unloaded_weight_method_trucks"]:
        add("NY", lo, hi, rate, special="UWM", equip="Straight Truck", loaded="Y", toll="N")

    # Oregon: mills per mile by declared combined weight up to 80,000 lb; above it by weight and axle count.
    orw = load("or_wmt.json")
    for lo, hi, mills in orw["table_a_declared_combined_weight_to_80000"]:
        add("OR", lo, hi, Decimal(mills) / 1000)
    axles = orw["table_b_axles"]
    for lo, hi, by_axles in orw["table_b_80001_to_105500"]:
        for count, mills in zip(axles, by_axles):
            if mills is not None:
                add("OR", lo, hi, Decimal(mills) / 1000, special=str(count))

    write("42_WeightDistRates.sql",
          ["Weight-distance tax classes of Kentucky, New Mexico, New York and Oregon (tax per mile), from the",
           "tables in tools/taxrows/data, as of the first quarter of 2024."],
          "WeightDistRates", ["Year", "Quarter", "Jurisdiction", "LoLimit", "HiLimit", "Special", "Equip", "Loaded",
                              "FuelType", "Toll", "Rate"], rows)


def jurisdiction_names():
    """The program's own name of each jurisdiction (schema/rows/18a_Jurisdictions.sql), which a tax form's window
    title puts before the form's name: a form named after it is not named twice there ("Newfoundland and Labrador",
    where the rate matrix says "NEWFOUNDLAND")."""
    text = (ROWS / "18a_Jurisdictions.sql").read_text(encoding="utf-8")
    return dict(re.findall(r"\('([A-Z]{2})', '([^']*)'", text))


def tax_forms():
    members = load(IFTA_QUARTERS[-1][0])["jurisdictions"]
    names = jurisdiction_names()
    rows = []
    for code in sorted(members):
        name = names[code]
        # Quebec's own return is the form "qcifta05", the states with a continuation page have their own layout
        # ("ifta02"); a weight-distance state's return opens its state form first.
        form = ("qcifta05" if code == "QC" else code.lower() + "ifta02" if code in CONTINUATION_LAYOUT
                else code.lower() + "ifta01")
        rows.append([q(code), q("1234"), q(form), q(name + " IFTA Quarterly Fuel Tax Return"),
                     q("N"), q("N"), q("Y"), q("N"), q(WEIGHT_DISTANCE_FORMS.get(code)), "NULL", "NULL"])
    for code, form, name in (("KY", "kystat01", "Kentucky Weight Distance Tax Return (KYU)"),
                             ("NM", "nmstat01", "New Mexico Weight Distance Tax Return"),
                             ("NY", "nystat01", "New York Highway Use Tax Return (MT-903)"),
                             ("OR", "orstat01", "Oregon Weight-Mile Tax Report")):
        assert WEIGHT_DISTANCE_FORMS[code] == form
        rows.append([q(code), q("1234"), q(form), q(name), q("N"), q("Y"), q("N"), q("N"), "NULL", "NULL", "NULL"])
    write("43_TaxForms.sql", ["The tax-return forms shipped with the program: each IFTA member's quarterly return and the",
                              "weight-distance returns of Kentucky, New Mexico, New York and Oregon."],
          "TaxForms", ["Jurisdiction", "Quarter", "FormID", "FormName", "FuelSeparated", "StateUnitsOnly",
                       "StatesInAlpha", "AllStates", "RefForm1", "RefForm2", "RefForm3"], rows)


if __name__ == "__main__":
    due_dates()
    calculation_methods()
    conversion_rates()
    tax_rates()
    fuel_types()
    weight_distance_rates()
    tax_forms()
